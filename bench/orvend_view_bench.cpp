// Page-view benchmark: drives the real page view offscreen over a PDF and prints figures.
//
//   orvend-view-bench BOOK.pdf [--first-paint-only]
//
// Figures: the engine's own render time of the first page; time from binding the view to the
// first page painted with its content; median and 95th percentile of one scroll step (a page of
// client height, repainted at once) from the first page to the last at fit width and at 200 %,
// after the pages in view have been rendered; time per zoom step; peak resident memory.
// Never a pass/fail test.
#include "app/Host.h"
#include "app/services/ViewHistoryList.h"
#include "contracts/IDocument.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "engine/ViewerImpl.h"
#include "tests/common/EngineDocumentStub.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScrollBar>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double Milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void WaitForRendering(COrvEdt_PDFView* view)
{
    QDeadlineTimer deadline(30000);
    QApplication::processEvents();
    while (view->IsRenderTimerRunning() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Times the first paint of the window with everything in view. The viewer repaints the window
// the moment its frame is complete; the timer step that did so may go on reading the sizes of far
// pages, which is no part of the first paint.
class CompletePaintWatch : public QObject {
public:
    explicit CompletePaintWatch(COrvEdt_PDFView* view) : m_view(view)
    {
        m_view->viewport()->installEventFilter(this);
        m_clock.start();
    }
    ~CompletePaintWatch() override { m_view->viewport()->removeEventFilter(this); }

    bool Painted() const { return m_paintedNs >= 0; }
    // From the watch's start to the end of that paint.
    double PaintedMs() const { return static_cast<double>(m_paintedNs) / 1e6; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* viewer = orvend::engine::ViewerImpl::From(m_view->GetViewer());
        if (Painted() || event->type() != QEvent::Paint || !viewer || !viewer->IsViewComplete())
            return false;
        // Paint here, so that the time is taken once the painting is done.
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        m_paintedNs = m_clock.nsecsElapsed();
        return true;
    }

private:
    COrvEdt_PDFView* m_view;
    QElapsedTimer m_clock;
    qint64 m_paintedNs = -1;
};

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * (values.size() - 1) + 0.5));
    return values[index];
}

long PeakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The engine's own render of page 1 at the size the view shows it (width pixels wide), from a
// fresh bitmap: parsing, the bitmap's memory and drawing, as the view has to do them too. It
// opens the file on a document handle of its own, so that the view finds no fonts or glyphs of
// that page ready.
double EngineFirstPageRenderMs(const char* path, int width)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->Load(path, 0) != PD_LOAD_OK)
        return 0.0;
    EngineRef<IPD_Page> page(document->GetPage(0));
    if (!page)
        return 0.0;
    QElapsedTimer timer;
    timer.start();
    page->Parse();
    const int height = static_cast<int>(page->GetHeight() * width / page->GetWidth());
    EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_RGB, width, height));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    if (bitmap && context && matrix) {
        bitmap->Clear(0xFFFFFF);
        page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0);
        context->AppendPage(page.get(), matrix.get());
        context->Render(bitmap.get(), nullptr);
    }
    return Milliseconds(timer);
}

// Pages down from the top to the bottom of the document, one client height per step.
void ScrollThrough(COrvEdt_PDFView* view, const char* label)
{
    view->GoToPage(0, 1);
    WaitForRendering(view);
    std::vector<double> cold;
    std::vector<double> warm;
    QScrollBar* bar = view->verticalScrollBar();
    long steps = 0;
    while (bar->value() < bar->maximum()) {
        QElapsedTimer timer;
        timer.start();
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        cold.push_back(Milliseconds(timer));
        // Once the step is shown, let the workers finish what came into view, then repaint from
        // the cached pages: the step a reader sees after a short pause.
        WaitForRendering(view);
        timer.restart();
        view->viewport()->repaint();
        warm.push_back(Milliseconds(timer));
        ++steps;
    }
    std::printf("%-28s steps %6ld   step median %7.2f ms  p95 %7.2f ms   repaint from cache median %6.2f ms  p95 %6.2f "
                "ms   peak RSS %ld MB\n",
                label, steps, Percentile(cold, 0.5), Percentile(cold, 0.95), Percentile(warm, 0.5),
                Percentile(warm, 0.95), PeakResidentKb() / 1024);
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
        view->SetViewHistory(&history);
        view->SetDocument(&document);
        view->resize(1280, 900);
        view->show();
        QApplication::processEvents();

        std::printf("file %s, %d pages, view 1280 x 900\n", argv[1], document.GetPageCount());
        // At fit width the page fills the view's width less the viewer's margins on both sides.
        const double engineMs = EngineFirstPageRenderMs(argv[1], view->viewport()->width() - 2 * 18);
        {
            CompletePaintWatch watch(view);
            view->OnInitialUpdate();
            QDeadlineTimer deadline(30000);
            while (!watch.Painted() && !deadline.hasExpired())
                QApplication::processEvents(QEventLoop::AllEvents, 1);
            std::printf(
                "first page painted            %8.2f ms (engine alone renders page 1 at that size in %.2f ms)\n",
                watch.PaintedMs(), engineMs);
        }
        WaitForRendering(view);

        if (!firstPaintOnly) {
            ScrollThrough(view, "scroll at fit width");
            view->SetZoomMode(1, 2.0);
            ScrollThrough(view, "scroll at 200 %");

            view->GoToPage(0, 1);
            view->SetZoomMode(1, 1.0);
            WaitForRendering(view);
            std::vector<double> zooms;
            for (int i = 0; i < 8; ++i) {
                QElapsedTimer timer;
                timer.start();
                i < 4 ? view->OnZoomIn() : view->OnZoomOut();
                view->viewport()->repaint();
                zooms.push_back(Milliseconds(timer));
                WaitForRendering(view);
            }
            std::printf("zoom step                     median %6.2f ms  max %6.2f ms\n", Percentile(zooms, 0.5),
                        Percentile(zooms, 1.0));
            std::printf("peak resident memory          %ld MB\n", PeakResidentKb() / 1024);
        }
        delete view;
    }
    PDSDK_ReleaseDocument(engine);
    PDF_UnLoadSDK();
    return 0;
}
