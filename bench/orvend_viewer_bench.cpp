// Figures of the engine viewer on a given file, driven without a window as the page view drives
// it: layout time; time to the first complete frame against the engine drawing the same visible
// area itself on as many threads as the viewer has; paging through the document, each step timed
// on the UI thread and until the new view is composed complete; zoom steps; resident memory
// (VmRSS and its peak VmHWM from /proc/self/status). Prints figures; never fails a build.
//
//   orvend-viewer-bench FILE [--width W] [--height H] [--step PIXELS] [--zoom PERCENT]
//                            [--zoomed-pages N]
//
// --step: pixels per scroll step (default: the window height, a page-down); --zoom: the zoom of
// the first frame and the first pass (default: fit width); --zoomed-pages: how many pages the
// second pass, at 200 %, pages through (default 100; 0 leaves it out).
#include <mupdf/fitz.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchViewerHost.h"
#include "bench/EngineViewReference.h"
#include "engine/DIBitmapImpl.h"
#include "engine/EngineContext.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Viewer.h"
#include "engine/PDSDK.h"
#include "engine/PageImpl.h"
#include "engine/ViewerImpl.h"
#include "engine/ViewerRenderWorkers.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A "VmRSS:" style line of /proc/self/status in MiB.
double StatusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field)) / 1024.0;  // the kernel gives kB
    }
    return 0;
}

std::string Memory()
{
    char text[96];
    std::snprintf(text, sizeof text, "RSS %.0f MiB (peak %.0f MiB)", StatusMiB("VmRSS:"), StatusMiB("VmHWM:"));
    return text;
}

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

// Steps timer 1, as the event loop would, until the composed view is complete; returns the
// milliseconds from start.
double UntilComplete(IPD_Viewer* viewer, BenchViewerHost& host, Clock::time_point start)
{
    auto* impl = orvend::engine::ViewerImpl::From(viewer);
    for (;;) {
        viewer->GetRenderedBitmap(1);
        if (impl->IsViewComplete() || MsSince(start) > 60000)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (host.running)
            viewer->OnTimerStep();
    }
    return MsSince(start);
}

// Pages from the top to the end (or through lastPage) by step pixels. Each step is timed on the
// UI thread (scroll, one timer step, the repaint's composition) and until the new view is
// composed complete, the workers' drawing included.
void PageThrough(IPD_Viewer* viewer, BenchViewerHost& host, int step, int lastPage, const char* label)
{
    auto* impl = orvend::engine::ViewerImpl::From(viewer);
    viewer->SetScrollY(0);
    UntilComplete(viewer, host, Clock::now());
    PixelRect last;
    viewer->GetPageRect(&last, std::max(0, lastPage), 1);
    std::vector<double> uiSteps, completeSteps;
    int incomplete = 0;
    size_t cacheLargest = 0, contentsLargest = 0;
    const auto start = Clock::now();
    for (;;) {
        const int before = viewer->GetScrollY();
        const auto stepStart = Clock::now();
        viewer->ScrollBy(0, step, 0);
        viewer->OnTimerStep();
        viewer->GetRenderedBitmap(1);
        uiSteps.push_back(MsSince(stepStart));
        incomplete += impl->IsViewComplete() ? 0 : 1;
        completeSteps.push_back(UntilComplete(viewer, host, stepStart));
        cacheLargest = std::max(cacheLargest, impl->CachedBytes());
        contentsLargest = std::max(contentsLargest, impl->CachedContents());
        if (viewer->GetScrollY() == before || (lastPage >= 0 && viewer->GetScrollY() >= last.top))
            break;
    }
    const Stats ui = Summarise(uiSteps), complete = Summarise(completeSteps);
    std::printf("%s %zu steps of %d px in %.0f ms\n", label, uiSteps.size(), step, MsSince(start));
    std::printf("  UI thread per step: median %.2f ms, p95 %.2f ms, max %.2f ms; %d steps showed paper first\n",
                ui.median, ui.p95, ui.max, incomplete);
    std::printf("  until composed complete: median %.2f ms, p95 %.2f ms, max %.2f ms\n", complete.median, complete.p95,
                complete.max);
    std::printf("  pieces held at most %.1f MiB (limit %.1f MiB), recorded pages at most %zu (limit now %zu); %s\n",
                cacheLargest / 1048576.0, impl->CacheLimit() / 1048576.0, contentsLargest, impl->ContentLimit(),
                Memory().c_str());
}

struct Options {
    const char* file = nullptr;
    int width = 1280, height = 900, step = 0, zoomPercent = 0, zoomedPages = 100;
};

bool Parse(int argc, char** argv, Options& options)
{
    if (argc < 2)
        return false;
    options.file = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--width"))
            options.width = value;
        else if (!std::strcmp(argv[i], "--height"))
            options.height = value;
        else if (!std::strcmp(argv[i], "--step"))
            options.step = value;
        else if (!std::strcmp(argv[i], "--zoom"))
            options.zoomPercent = value;
        else if (!std::strcmp(argv[i], "--zoomed-pages"))
            options.zoomedPages = value;
        else
            return false;
    }
    return options.width > 0 && options.height > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s FILE [--width W] [--height H] [--step PIXELS] [--zoom PERCENT] [--zoomed-pages N]\n",
                     argv[0]);
        return 2;
    }
    const int step = options.step > 0 ? options.step : options.height;
    if (PDF_LoadSDK(nullptr) != 0)
        return 1;
    IPD_Document* document = PDSDK_NewDocument();
    if (document->Load(options.file, 0) != 0) {
        std::fprintf(stderr, "cannot open %s\n", options.file);
        return 1;
    }
    {
        BenchViewerHost host(document);
        IPD_Viewer* viewer = PDSDK_NewViewer();
        const auto layoutStart = Clock::now();
        viewer->SetHost(&host, 0);
        viewer->SetClientSize(options.width, options.height);
        viewer->SetDeviceOptions(96, 96, nullptr);
        viewer->GoToPage(0, 0);
        if (options.zoomPercent > 0)
            viewer->SetZoom(PD_ZOOM_CUSTOM, options.zoomPercent / 100.0f, -1, -1, 1);
        else
            viewer->SetZoom(PD_ZOOM_FIT_WIDTH, 1.0f, -1, -1, 1);
        const double layoutMs = MsSince(layoutStart);
        // Laying out renders nothing: the reference draws first, then both start cold (fonts are
        // the document's own; glyphs and images are forgotten in between).
        PixelRect rect;
        viewer->GetPageRect(&rect, 0, 0);
        const double engineMs = EngineViewReferenceMs(options.file, 0, rect, options.width, options.height);
        ForgetEngineDrawingCaches();
        const double firstMs = UntilComplete(viewer, host, Clock::now());
        std::printf("%s: %d pages, window %d x %d at 96 dpi, %d render threads\n", options.file, document->CountPages(),
                    options.width, options.height, orvend::engine::ViewerRenderWorkers::DefaultThreadCount());
        std::printf("layout (set host, size, options, go to page 1, zoom): %.2f ms\n", layoutMs);
        std::printf("first complete frame: %.2f ms; engine drawing the same view (page %d x %d) on as many threads: "
                    "%.2f ms (ratio %.2f)\n",
                    firstMs, rect.Width(), rect.Height(), engineMs, engineMs > 0 ? firstMs / engineMs : 0);

        PageThrough(viewer, host, step, -1,
                    options.zoomPercent > 0 ? "paging through at the given zoom:" : "paging through at fit width:");
        if (options.zoomedPages > 0) {
            viewer->GoToPage(0, 0);
            viewer->SetZoom(PD_ZOOM_CUSTOM, 2.0f, -1, -1, 1);
            PageThrough(viewer, host, step, std::min(options.zoomedPages, document->CountPages()) - 1,
                        "paging through at 200 %:");
        }

        const float ladder[] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 3.0f, 4.0f};
        std::vector<double> zooms, zoomsComplete;
        viewer->GoToPage(document->CountPages() / 2, 0);
        for (float zoom : ladder) {
            const auto start = Clock::now();
            viewer->SetZoom(PD_ZOOM_CUSTOM, zoom, -1, -1, 1);
            viewer->OnTimerStep();
            viewer->GetRenderedBitmap(1);
            zooms.push_back(MsSince(start));
            zoomsComplete.push_back(UntilComplete(viewer, host, start));
        }
        const Stats zoomStats = Summarise(zooms), zoomComplete = Summarise(zoomsComplete);
        std::printf("zoom step: UI thread median %.2f ms, max %.2f ms; until complete median %.2f ms, max %.2f ms\n",
                    zoomStats.median, zoomStats.max, zoomComplete.median, zoomComplete.max);
        std::printf("pages recorded off the UI thread: %d\n",
                    orvend::engine::ViewerImpl::From(viewer)->PagesRecordedOffThread());
        viewer->Release();
    }
    PDSDK_ReleaseDocument(document);
    std::printf("at the end: %s\n", Memory().c_str());
    PDF_UnLoadSDK();
    return 0;
}
