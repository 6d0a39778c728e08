// Figures of the navigation panel's engine parts on a given file (no window):
//
//   orvend-nav-bench search FILE WORD [--flags F] [--runs N] [--edited] [--reference]
//     The search of every page on its own thread (PDSDK_StartDocumentSearch): time on the calling
//     thread to start it, time to the first page with hits, time to the end; hits and pages with
//     hits. --edited inserts a blank page first without saving, so the search works from a copy
//     of the document; --reference also counts with text pages on the calling thread.
//
//   orvend-nav-bench thumbnails FILE [--width W] [--height H] [--step S]
//     The viewer in thumbnail mode as the thumbnail strip drives it (the pane's options, 96 dpi,
//     zoom step S, 2 by default): time to the first composed frame and to the first complete
//     frame (every thumbnail in view drawn), then the UI-thread time of each scroll step of a
//     window height through the strip, the cache peak and peak RSS.
//
// Prints figures; never fails a build.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/IPD_Viewer.h"
#include "engine/IPD_ViewerHost.h"
#include "engine/PDSDK.h"
#include "engine/ViewerImpl.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

const char* Option(int argc, char** argv, const char* name, const char* fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], name))
            return argv[i + 1];
    return fallback;
}

bool Flag(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], name))
            return true;
    return false;
}

// ---- search ---------------------------------------------------------------------------------

class TimingSink final : public IPD_SearchSink {
public:
    explicit TimingSink(Clock::time_point start) : m_start(start) {}
    void OnPageMatches(int, const PD_SearchHit*, int count) override
    {
        if (pagesWithHits++ == 0)
            firstMs = MsSince(m_start);
        hits += count;
    }
    void OnSearchEnded(int status) override
    {
        endMs = MsSince(m_start);
        ended = status;
    }

    std::atomic<int> hits{0};
    std::atomic<int> pagesWithHits{0};
    double firstMs = -1;
    double endMs = -1;
    int ended = -1;

private:
    Clock::time_point m_start;
};

// Hits of every page found with text pages on this thread, as the design's worker does it.
int CountWithTextPages(IPD_Document* document, const char* word, int flags, double* ms)
{
    const auto start = Clock::now();
    int hits = 0;
    for (int i = 0; i < document->CountPages(); ++i) {
        IPD_Page* page = document->GetPage(i);
        IPD_TextPage* text = page ? page->GetTextPage() : nullptr;
        if (text && text->Load() == 0 && text->FindStart(word, flags, 0) == 1)
            while (text->FindNext() >= 1)
                ++hits;
        if (text)
            text->Release();
        if (page)
            page->Release();
    }
    *ms = MsSince(start);
    return hits;
}

int RunSearch(int argc, char** argv)
{
    const char* path = argv[2];
    const char* word = argv[3];
    const int flags = std::atoi(Option(argc, argv, "--flags", "0"));
    const int runs = std::max(1, std::atoi(Option(argc, argv, "--runs", "3")));
    IPD_Document* document = PDSDK_NewDocument();
    if (document->Load(path, 0) != 0) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    if (Flag(argc, argv, "--edited")) {
        IPD_Document* blank = PDSDK_NewDocument();
        blank->CreateNew(595, 842, 1);
        IPD_PageOrganizer* organizer = document->GetPageOrganizer();
        const int first = 0;
        organizer->InsertPages(0, blank, &first, 1);
        organizer->Release();
        PDSDK_ReleaseDocument(blank);
    }
    std::printf("%s: %d pages, word \"%s\", flags %d%s\n", path, document->CountPages(), word, flags,
                Flag(argc, argv, "--edited") ? ", an unsaved page inserted (searched from a copy)" : "");
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        TimingSink sink(start);
        IPD_DocumentSearch* search = PDSDK_StartDocumentSearch(document, word, flags, &sink);
        const double startMs = MsSince(start);
        if (!search) {
            std::fprintf(stderr, "search refused\n");
            return 1;
        }
        search->Wait();
        search->Release();
        std::printf("run %d: start (calling thread) %.2f ms, first page with hits %.1f ms, end %.1f ms; "
                    "%d hits on %d pages, status %d\n",
                    run + 1, startMs, sink.firstMs, sink.endMs, sink.hits.load(), sink.pagesWithHits.load(),
                    sink.ended);
    }
    if (Flag(argc, argv, "--reference")) {
        double textMs = 0;
        const int textHits = CountWithTextPages(document, word, flags, &textMs);
        std::printf("text pages on the calling thread: %d hits in %.1f ms\n", textHits, textMs);
    }
    PDSDK_ReleaseDocument(document);
    std::printf("peak RSS %.0f MiB\n", PeakMiB());
    return 0;
}

// ---- thumbnails -----------------------------------------------------------------------------

// Serves the pages and runs the timers by hand, as the thumbnail pane's window does.
class StripHost final : public IPD_ViewerHost {
public:
    explicit StripHost(IPD_Document* document) : m_document(document) {}
    ~StripHost()
    {
        for (IPD_Page* page : m_pages)
            if (page)
                page->Release();
    }
    IPD_Document* GetDocument() override { return m_document; }
    IPD_Page* GetPage(int index) override
    {
        if (index >= static_cast<int>(m_pages.size()))
            m_pages.resize(index + 1, nullptr);
        if (!m_pages[index])
            m_pages[index] = m_document->GetPage(index);
        return m_pages[index];
    }
    uint32_t GetTickCount() override
    {
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
    }
    void FillBackground(IPD_DIBitmap* buffer) override { buffer->Clear(0xFFF5F7FA); }
    void DrawPageDecoration(IPD_DIBitmap*, int) override {}
    void OnPageVisibilityChanged(int, int visible) override { shown += visible ? 1 : -1; }
    void StartTimer() override { running = true; }
    void StopTimer() override { running = false; }
    void Invalidate(int) override
    {
        if (!composed)
            composed = Clock::now();
    }
    void InvalidateNow(int) override
    {
        if (!composed)
            composed = Clock::now();
        if (!completed)
            completed = Clock::now();
    }

    bool running = false;
    int shown = 0;
    std::optional<Clock::time_point> composed, completed;

private:
    IPD_Document* m_document;
    std::vector<IPD_Page*> m_pages;
};

void StepUntilComplete(IPD_Viewer* viewer, StripHost& host)
{
    const auto start = Clock::now();
    while (host.running && !host.completed && MsSince(start) < 60000) {
        viewer->OnTimerStep();
        if (host.running && !host.completed)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

int RunThumbnails(int argc, char** argv)
{
    const char* path = argv[2];
    const int width = std::atoi(Option(argc, argv, "--width", "260"));
    const int height = std::atoi(Option(argc, argv, "--height", "900"));
    const int step = std::atoi(Option(argc, argv, "--step", "2"));
    IPD_Document* document = PDSDK_NewDocument();
    if (document->Load(path, 0) != 0) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    {
        StripHost host(document);
        const auto start = Clock::now();
        IPD_Viewer* viewer = PDSDK_NewViewer();
        const PD_ViewerOptions options{PD_LAYOUT_CONTINUOUS, 1, 0, 1.0f, 0, 0};
        viewer->SetHost(&host, 1);
        viewer->SetClientSize(width, height);
        viewer->SetDeviceOptions(96, 96, &options);
        viewer->GoToPage(0, 0);
        viewer->SetZoom(PD_ZOOM_CUSTOM, PDSDK_ThumbnailZoom(step), -1, -1, 1);
        const double layoutMs = MsSince(start);
        StepUntilComplete(viewer, host);
        viewer->GetRenderedBitmap(1);
        auto since = [&](const std::optional<Clock::time_point>& t) {
            return t ? std::chrono::duration<double, std::milli>(*t - start).count() : -1.0;
        };
        PixelRect cell;
        viewer->GetPageBounds(&cell, 0);
        std::printf("%s: %d pages, strip %d x %d at 96 dpi, step %d (zoom %.4g), cells %d x %d, %d in view\n", path,
                    document->CountPages(), width, height, step, PDSDK_ThumbnailZoom(step), cell.Width(), cell.Height(),
                    host.shown);
        std::printf("layout %.2f ms; first frame %.1f ms; first paint with every thumbnail in view %.1f ms\n", layoutMs,
                    since(host.composed), since(host.completed));

        auto* impl = orvend::engine::ViewerImpl::From(viewer);
        std::vector<double> steps;
        int incomplete = 0;
        size_t cachePeak = 0;
        for (;;) {
            const int before = viewer->GetScrollY();
            const auto stepStart = Clock::now();
            viewer->ScrollBy(0, height, 0);
            viewer->OnTimerStep();
            viewer->GetRenderedBitmap(1);
            steps.push_back(MsSince(stepStart));
            incomplete += impl->IsViewComplete() ? 0 : 1;
            // Let the workers finish this window before the next step, as a reader would.
            host.completed.reset();
            StepUntilComplete(viewer, host);
            cachePeak = std::max(cachePeak, impl->CachedBytes());
            if (viewer->GetScrollY() == before)
                break;
        }
        std::sort(steps.begin(), steps.end());
        std::printf("scroll by a window: %zu steps, UI thread median %.2f ms, p95 %.2f ms, max %.2f ms; "
                    "steps still drawing after the step %d; cache peak %.1f MiB\n",
                    steps.size(), steps[steps.size() / 2], steps[std::min(steps.size() - 1, steps.size() * 95 / 100)],
                    steps.back(), incomplete, cachePeak / 1048576.0);
        viewer->Release();
    }
    PDSDK_ReleaseDocument(document);
    std::printf("peak RSS %.0f MiB\n", PeakMiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool search = argc >= 4 && !std::strcmp(argv[1], "search");
    const bool thumbnails = argc >= 3 && !std::strcmp(argv[1], "thumbnails");
    if (!search && !thumbnails) {
        std::fprintf(stderr,
                     "usage: %s search FILE WORD [--flags F] [--runs N] [--edited] [--reference]\n"
                     "       %s thumbnails FILE [--width W] [--height H] [--step S]\n",
                     argv[0], argv[0]);
        return 2;
    }
    if (PDF_LoadSDK(nullptr) != 0)
        return 1;
    const int result = search ? RunSearch(argc, argv) : RunThumbnails(argc, argv);
    PDF_UnLoadSDK();
    return result;
}
