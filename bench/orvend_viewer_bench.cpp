// Figures of the engine viewer on a given file (no window): layout time, time to the first
// complete frame against the engine's own render of that page, UI-thread time per scroll step at
// fit width and at 200 %, time per zoom step, and memory. Prints figures; never fails a build.
//
//   orvend-viewer-bench FILE [--width W] [--height H] [--step PIXELS]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Serves the document's pages and runs the timers by hand, as the page view's window does.
class BenchHost final : public IPD_ViewerHost {
public:
    explicit BenchHost(IPD_Document* document) : m_document(document) {}
    ~BenchHost()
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
    void FillBackground(IPD_DIBitmap* buffer) override { buffer->Clear(0xE6E6E6); }
    void DrawPageDecoration(IPD_DIBitmap*, int) override {}
    void OnPageVisibilityChanged(int, int) override {}
    void StartTimer() override { running = true; }
    void StopTimer() override { running = false; }
    void Invalidate(int) override {}
    // The viewer asks for an immediate repaint the moment the view is complete.
    void InvalidateNow(int) override
    {
        if (!completed)
            completed = Clock::now();
    }

    bool running = false;
    std::optional<Clock::time_point> completed;

private:
    IPD_Document* m_document;
    std::vector<IPD_Page*> m_pages;
};

struct Stats {
    double median = 0, p95 = 0, max = 0;
};

Stats Summarise(std::vector<double> values)
{
    Stats stats;
    if (values.empty())
        return stats;
    std::sort(values.begin(), values.end());
    stats.median = values[values.size() / 2];
    stats.p95 = values[std::min(values.size() - 1, values.size() * 95 / 100)];
    stats.max = values.back();
    return stats;
}

// Steps timer 1 until the view is complete; returns the milliseconds it took.
double RenderView(IPD_Viewer* viewer, BenchHost& host)
{
    const auto start = Clock::now();
    host.completed.reset();
    // Until the view is complete: the timer may run on afterwards to render ahead.
    while (host.running && !host.completed && MsSince(start) < 60000) {
        viewer->OnTimerStep();
        if (host.running && !host.completed)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    viewer->GetRenderedBitmap(1);
    const auto end = host.completed ? *host.completed : Clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double EngineRenderMs(IPD_Document* document, int page, int width, int height)
{
    IPD_Page* enginePage = document->GetPage(page);
    IPD_DIBitmap* bitmap = PDSDK_NewDIBitmap(PD_BITMAP_RGB32, width, height);
    IPD_Matrix* matrix = PDSDK_NewMatrix(1, 0, 0, 1, 0, 0);
    IPD_RenderContext* context = PDSDK_NewRenderContext();
    const auto start = Clock::now();
    bitmap->Clear(0xFFFFFF);
    enginePage->GetDisplayMatrix(matrix, 0, 0, width, height, 0);
    context->AppendPage(enginePage, matrix);
    context->Render(bitmap, nullptr);
    const double ms = MsSince(start);
    context->Release();
    matrix->Release();
    bitmap->Release();
    enginePage->Release();
    return ms;
}

// Scrolls from the top to the end by step pixels, one timer step per scroll (the UI thread's
// share of a frame), and reports the time of each.
void ScrollThrough(IPD_Viewer* viewer, BenchHost& host, int step, const char* label)
{
    auto* impl = orvend::engine::ViewerImpl::From(viewer);
    viewer->SetScrollY(0);
    RenderView(viewer, host);
    std::vector<double> steps;
    int incomplete = 0;
    size_t cacheLargest = 0;
    const auto start = Clock::now();
    for (;;) {
        const int before = viewer->GetScrollY();
        const auto stepStart = Clock::now();
        viewer->ScrollBy(0, step, 0);
        viewer->OnTimerStep();
        viewer->GetRenderedBitmap(1);
        steps.push_back(MsSince(stepStart));
        incomplete += impl->IsViewComplete() ? 0 : 1;
        cacheLargest = std::max(cacheLargest, impl->CachedBytes());
        if (viewer->GetScrollY() == before)
            break;
    }
    const Stats stats = Summarise(steps);
    std::printf("%-22s steps %zu  median %.2f ms  p95 %.2f ms  max %.2f ms  frames with pages still "
                "rendering %d  total %.0f ms  cache peak %.1f MiB  peak RSS %.0f MiB\n",
                label, steps.size(), stats.median, stats.p95, stats.max, incomplete, MsSince(start),
                cacheLargest / 1048576.0, PeakMiB());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [--width W] [--height H] [--step PIXELS]\n", argv[0]);
        return 2;
    }
    int width = 1280, height = 900, step = 120;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--width"))
            width = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--height"))
            height = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--step"))
            step = std::atoi(argv[i + 1]);
    }
    if (PDF_LoadSDK(nullptr) != 0)
        return 1;
    IPD_Document* document = PDSDK_NewDocument();
    if (document->Load(argv[1], 0) != 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    {
        // The engine's own render of page 1 first, on a document handle of its own, so that
        // neither side finds the other's fonts and glyphs ready.
        IPD_Document* reference = PDSDK_NewDocument();
        reference->Load(argv[1], 0);
        IPD_Page* firstPage = reference->GetPage(0);
        const float zoom = (width - 36) / (firstPage->GetWidth() * 96.0f / 72.0f);
        const int pageWidth = static_cast<int>(std::lround(firstPage->GetWidth() * zoom * 96 / 72));
        const int pageHeight = static_cast<int>(std::lround(firstPage->GetHeight() * zoom * 96 / 72));
        firstPage->Release();
        const double engineMs = EngineRenderMs(reference, 0, pageWidth, pageHeight);
        PDSDK_ReleaseDocument(reference);

        BenchHost host(document);
        IPD_Viewer* viewer = PDSDK_NewViewer();
        auto layoutStart = Clock::now();
        viewer->SetHost(&host, 0);
        viewer->SetClientSize(width, height);
        viewer->SetDeviceOptions(96, 96, nullptr);
        viewer->GoToPage(0, 0);
        viewer->SetZoom(PD_ZOOM_FIT_WIDTH, 1.0f, -1, -1, 1);
        const double layoutMs = MsSince(layoutStart);
        const double firstMs = RenderView(viewer, host);
        PixelRect rect;
        viewer->GetPageRect(&rect, 0, 0);
        std::printf("%s: %d pages, window %d x %d at 96 dpi\n", argv[1], document->CountPages(), width, height);
        std::printf("layout (set host, size, options, go to page 1, fit width): %.2f ms\n", layoutMs);
        std::printf("first complete frame: %.2f ms; engine render of page 1 at %d x %d: %.2f ms (ratio %.2f)\n",
                    firstMs, rect.Width(), rect.Height(), engineMs, firstMs / engineMs);

        ScrollThrough(viewer, host, step, "scroll at fit width:");
        viewer->GoToPage(0, 0);
        viewer->SetZoom(PD_ZOOM_CUSTOM, 2.0f, -1, -1, 1);
        ScrollThrough(viewer, host, step, "scroll at 200 %:");

        const float ladder[] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 3.0f, 4.0f};
        std::vector<double> zooms;
        viewer->GoToPage(document->CountPages() / 2, 0);
        for (float zoom : ladder) {
            const auto start = Clock::now();
            viewer->SetZoom(PD_ZOOM_CUSTOM, zoom, -1, -1, 1);
            viewer->OnTimerStep();
            viewer->GetRenderedBitmap(1);
            zooms.push_back(MsSince(start));
            RenderView(viewer, host);
        }
        const Stats zoomStats = Summarise(zooms);
        std::printf("zoom step (UI thread): median %.2f ms, max %.2f ms\n", zoomStats.median, zoomStats.max);
        viewer->Release();
    }
    PDSDK_ReleaseDocument(document);
    std::printf("peak RSS %.0f MiB\n", PeakMiB());
    PDF_UnLoadSDK();
    return 0;
}
