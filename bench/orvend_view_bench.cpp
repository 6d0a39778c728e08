// Page-view benchmark: drives the real page view offscreen over a PDF and prints figures.
//
//   orvend-view-bench BOOK.pdf [--first-paint-only]
//
// Figures: time from binding the view to the first paint that shows everything in view, against
// the engine drawing the same visible part of page 1 itself on as many threads as the viewer
// has; paging from the first page to the last at fit width and at 200 %, each step (a client
// height through the scroll bar) timed to its first repaint and until a paint shows the new view
// complete, the workers' drawing included; zoom steps the same two ways; the pieces and recorded
// pages the viewer held at most; resident memory (VmRSS, and the peak VmHWM) after each pass.
// Never a pass/fail test.
#include "app/Host.h"
#include "services/ViewHistoryList.h"
#include "bench/EngineViewReference.h"
#include "contracts/IDocument.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewLayout.h"
#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "engine/ViewerImpl.h"
#include "tests/common/EngineDocumentStub.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times paints of the viewport from the moment it is armed: the first paint, whatever it shows,
// and the first paint of a complete view (everything in view drawn), each to the end of that
// paint. The viewer repaints the window the moment its frame is complete. "Complete" is the
// viewer's own flag (IsViewComplete) and the paint is Qt's offscreen one: no X server, no
// window manager, no pixels looked at. The time to pixels on a screen is what
// bench/first_page_race.sh and its stopwatch measure.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(COrvEdt_PDFView* view) : m_view(view) { m_view->viewport()->installEventFilter(this); }
    ~PaintWatch() override { m_view->viewport()->removeEventFilter(this); }

    void Arm()
    {
        m_firstNs = m_completeNs = -1;
        m_clock.start();
    }
    bool Painted() const { return m_firstNs >= 0; }
    bool PaintedComplete() const { return m_completeNs >= 0; }
    double FirstMs() const { return static_cast<double>(m_firstNs) / 1e6; }
    double CompleteMs() const { return static_cast<double>(m_completeNs) / 1e6; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_inside || event->type() != QEvent::Paint || PaintedComplete() || !m_clock.isValid())
            return false;
        auto* viewer = orvend::engine::ViewerImpl::From(m_view->GetViewer());
        const bool complete = viewer && viewer->IsViewComplete();
        // Paint here, so that the time is taken once the painting is done.
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        const qint64 now = m_clock.nsecsElapsed();
        if (m_firstNs < 0)
            m_firstNs = now;
        if (complete)
            m_completeNs = now;
        return true;
    }

private:
    COrvEdt_PDFView* m_view;
    QElapsedTimer m_clock;
    qint64 m_firstNs = -1, m_completeNs = -1;
    bool m_inside = false;
};

// Runs the event loop until the armed watch saw a complete view painted (30 s at most).
void UntilPaintedComplete(const PaintWatch& watch)
{
    QDeadlineTimer deadline(30000);
    while (!watch.PaintedComplete() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 1);
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * (values.size() - 1) + 0.5));
    return values[index];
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

// Pages down from the top to the bottom of the document, one client height per step through the
// scroll bar. A step is timed from the scroll to the first repaint, and until a paint shows the
// new view complete (the pieces that came into view drawn by the workers and composed).
void ScrollThrough(COrvEdt_PDFView* view, PaintWatch& watch, const char* label)
{
    view->GoToPage(0, 1);
    watch.Arm();
    view->viewport()->update();
    UntilPaintedComplete(watch);
    auto* viewer = orvend::engine::ViewerImpl::From(view->GetViewer());
    std::vector<double> first, complete;
    size_t piecesMost = 0, contentsMost = 0;
    QScrollBar* bar = view->verticalScrollBar();
    while (bar->value() < bar->maximum()) {
        watch.Arm();
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        UntilPaintedComplete(watch);
        first.push_back(watch.FirstMs());
        complete.push_back(watch.CompleteMs());
        piecesMost = std::max(piecesMost, viewer->CachedBytes());
        contentsMost = std::max(contentsMost, viewer->CachedContents());
    }
    std::printf("%s, %zu steps\n", label, first.size());
    std::printf("  to the first repaint:          median %6.2f ms, p95 %6.2f ms\n", Percentile(first, 0.5),
                Percentile(first, 0.95));
    std::printf("  until a paint of the view the viewer calls complete: median %6.2f ms, p95 %6.2f ms, max %6.2f ms\n",
                Percentile(complete, 0.5), Percentile(complete, 0.95), Percentile(complete, 1.0));
    std::printf("  pieces held at most %.1f MiB (limit %.1f MiB), recorded pages at most %zu; RSS %.0f MiB (peak %.0f "
                "MiB)\n",
                piecesMost / 1048576.0, viewer->CacheLimit() / 1048576.0, contentsMost, StatusMiB("VmRSS:"),
                StatusMiB("VmHWM:"));
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s BOOK.pdf [--first-paint-only]\n", argv[0]);
        return 2;
    }
    const bool firstPaintOnly = argc > 2 && std::strcmp(argv[2], "--first-paint-only") == 0;
    PDF_LoadSDK(nullptr);
    IPD_Document* engine = PDSDK_NewDocument();
    if (!engine || engine->Load(argv[1], 0) != PD_LOAD_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    {
        // No path: the benchmark leaves no reading position behind.
        CEngineDocumentStub document(engine);
        CHost host;
        CViewHistoryList history;
        auto* view = new COrvEdt_PDFView();
        view->SetHost(&host);
        view->Layout().SetViewHistory(&history);
        view->SetDocument(&document);
        view->resize(1280, 900);
        view->show();
        QApplication::processEvents();

        const int width = view->viewport()->width(), height = view->viewport()->height();
        std::printf("file %s, %d pages, view 1280 x 900 (viewport %d x %d), %d render threads\n", argv[1],
                    document.GetPageCount(), width, height, EngineViewReferenceThreads());
        auto ownedWatch = std::make_unique<PaintWatch>(view);
        PaintWatch& watch = *ownedWatch;
        watch.Arm();
        view->OnInitialUpdate();
        UntilPaintedComplete(watch);
        const double firstMs = watch.CompleteMs();
        // The reference draws the part of page 1 the view showed, cold: the glyphs and images the
        // view made are forgotten first, and it opens the file on a handle of its own.
        PixelRect rect;
        view->GetViewer()->GetPageRect(&rect, 0, 0);
        ForgetEngineDrawingCaches();
        const double engineMs = EngineViewReferenceMs(argv[1], 0, rect, width, height);
        std::printf("first page painted complete: %.2f ms; the engine drawing the same view (page %d x %d) on as many "
                    "threads: %.2f ms (ratio %.2f)\n",
                    firstMs, rect.Width(), rect.Height(), engineMs, engineMs > 0 ? firstMs / engineMs : 0);

        if (!firstPaintOnly) {
            ScrollThrough(view, watch, "paging through at fit width");
            view->SetZoomMode(1, 2.0);
            ScrollThrough(view, watch, "paging through at 200 %");

            view->GoToPage(0, 1);
            view->SetZoomMode(1, 1.0);
            watch.Arm();
            UntilPaintedComplete(watch);
            std::vector<double> first, complete;
            for (int i = 0; i < 8; ++i) {
                watch.Arm();
                i < 4 ? view->OnZoomIn() : view->OnZoomOut();
                UntilPaintedComplete(watch);
                first.push_back(watch.FirstMs());
                complete.push_back(watch.CompleteMs());
            }
            std::printf("zoom step (4 in, 4 out): to the first repaint median %.2f ms, max %.2f ms; until a paint of the view the viewer calls complete "
                        "complete median %.2f ms, max %.2f ms\n",
                        Percentile(first, 0.5), Percentile(first, 1.0), Percentile(complete, 0.5),
                        Percentile(complete, 1.0));
        }
        ownedWatch.reset();  // before the view it watches
        delete view;
    }
    PDSDK_ReleaseDocument(engine);
    PDF_UnLoadSDK();
    return 0;
}
