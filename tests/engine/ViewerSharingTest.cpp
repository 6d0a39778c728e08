// The page view and the thumbnail strip of one document: one recording handle of the file and
// one set of drawing threads between them, the page view's pieces drawn first, and a strip that
// goes away while its thumbnails draw leaving the page view whole.
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "ViewerFixture.h"
#include "common/WaitFor.h"
#include "engine/EngineContext.h"
#include "engine/DocumentImpl.h"
#include "engine/IPD_PageOrganizer.h"
#include "engine/PDSDK_Thumbnails.h"
#include "engine/ViewerPageSizeWorker.h"
#include "engine/ViewerRenderWorkers.h"

namespace orvend::test {
namespace {

using engine::ViewerImpl;

class ViewerSharingTest : public ViewerFixture {
protected:
    // Six pages with a blue square, a page view over them and a strip beside it on the same
    // document (each with its own host, as the program's page view and strip have).
    void OpenBoth()
    {
        Open(std::vector<TestPageSpec>(6, TestPageSpec{200, 100, 0, "0 0 1 rg 20 20 60 40 re f"}), 300, 200);
        m_stripHost = std::make_unique<ViewerTestHost>(m_document.get());
        m_strip.reset(PDSDK_NewViewer());
        ASSERT_TRUE(m_strip);
        m_strip->SetHost(m_stripHost.get(), 1);
        m_strip->SetClientSize(200, 400);
        const PD_ViewerOptions options{PD_LAYOUT_CONTINUOUS, 1, 0, 1.0f, 0, 0};
        m_strip->SetDeviceOptions(72, 72, &options);
        m_strip->SetZoom(PD_ZOOM_CUSTOM, PDSDK_ThumbnailZoom(PD_THUMBNAIL_ORGANISER_STEP), -1, -1, 1);
    }

    void TearDown() override
    {
        m_strip.reset();
        m_stripHost.reset();
        ViewerFixture::TearDown();
    }

    ViewerImpl* Strip() { return ViewerImpl::From(m_strip.get()); }

    // Steps a viewer until it has drawn its view and its workers are done.
    static ::testing::AssertionResult Settle(ViewerTestHost& host, IPD_Viewer* viewer)
    {
        return WaitFor(
            [&] {
                host.RunTimer(viewer);
                viewer->GetRenderedBitmap(1);
                return ViewerImpl::From(viewer)->IsViewComplete() && !host.timerRunning &&
                    ViewerImpl::From(viewer)->OutstandingJobs() == 0;
            },
            "the view drawn");
    }

    // The blue of the square at its middle on the viewer's picture of the page: the page is
    // drawn from its content, not left white.
    static bool ShowsTheSquare(IPD_Viewer* viewer, int page)
    {
        PixelRect rect;
        if (viewer->GetPageRect(&rect, page, 0) != PD_OK)
            return false;
        IPD_DIBitmap* back = viewer->GetRenderedBitmap(0);
        // The square spans 10 %-40 % across and 40 %-80 % down the page.
        const int x = rect.left + rect.Width() / 4, y = rect.top + rect.Height() * 6 / 10;
        return back && PixelAt(*back, x, y) == 0xFF0000FFu;
    }

    std::unique_ptr<ViewerTestHost> m_stripHost;
    EngineRef<IPD_Viewer> m_strip;
};

// Each viewer used to open the file again on a thread of its own and start a set of drawing
// threads of its own: the document's pages parsed twice, two sets of threads. Both viewers now
// record through one handle and draw on one set, and each still shows its own pictures.
TEST_F(ViewerSharingTest, TheStripAndThePageViewRecordThroughOneHandleAndDrawOnOneSet)
{
    OpenBoth();
    m_viewer->GoToPage(0, 0);
    m_strip->GoToPage(0, 0);
    ASSERT_TRUE(Settle(*m_host, m_viewer.get()));
    ASSERT_TRUE(Settle(*m_stripHost, m_strip.get()));
    ASSERT_NE(Impl()->Recorder(), nullptr);
    EXPECT_EQ(Impl()->Recorder(), Strip()->Recorder());
    ASSERT_NE(Impl()->Workers(), nullptr);
    EXPECT_EQ(Impl()->Workers(), Strip()->Workers());
    // Both recorded their pages off the UI thread, through the one handle.
    EXPECT_GE(Impl()->PagesRecordedOffThread(), 1);
    EXPECT_GE(Strip()->PagesRecordedOffThread(), 1);
    for (int page : {0, 1})
        EXPECT_TRUE(ShowsTheSquare(m_viewer.get(), page)) << "page view, page " << page;
    for (int page = 0; page < 6; ++page)
        EXPECT_TRUE(ShowsTheSquare(m_strip.get(), page)) << "strip, page " << page;
}

// The strip going away (its document closed, the panel gone) while its thumbnails are drawn
// stops only its own pieces: the page view's, waiting on the same threads, are drawn and shown.
TEST_F(ViewerSharingTest, TheStripGoingAwayWhileItsThumbnailsDrawLeavesThePageViewWhole)
{
    OpenBoth();
    Impl()->HoldDrawing(true);  // the shared set: every job of both viewers waits
    m_viewer->GoToPage(0, 0);
    m_strip->GoToPage(0, 0);
    const auto handOut = [](ViewerTestHost& host, IPD_Viewer* viewer) {
        EXPECT_TRUE(WaitFor(
            [viewer] {
                viewer->OnTimerStep();
                return ViewerImpl::From(viewer)->OutstandingJobs() > 0;
            },
            "the view's pieces handed out"));
        return ViewerImpl::From(viewer)->OutstandingJobs() > 0 && host.timerRunning;
    };
    ASSERT_TRUE(handOut(*m_host, m_viewer.get()));
    ASSERT_TRUE(handOut(*m_stripHost, m_strip.get()));
    const engine::ViewerRenderWorkers* workers = Impl()->Workers();
    ASSERT_EQ(workers, Strip()->Workers());
    const int lanes = workers->Lanes();
    m_strip.reset();
    m_stripHost.reset();
    EXPECT_EQ(workers->Lanes(), lanes - 1);
    Impl()->HoldDrawing(false);
    ASSERT_TRUE(Settle(*m_host, m_viewer.get()));
    EXPECT_TRUE(ShowsTheSquare(m_viewer.get(), 0));
}

// The sizes of the pages past the first view are read on a thread over a handle of the file; the
// second viewer of the document takes the reading the first started instead of opening the file
// once more, as long as the document is its file: not after a page was turned in memory.
TEST_F(ViewerSharingTest, BothViewersTakeTheFarPageSizesFromOneReadingWhileTheDocumentIsItsFile)
{
    Open(std::vector<TestPageSpec>(40, TestPageSpec{200, 100, 0, ""}), 300, 200);
    engine::DocumentImpl* document = engine::DocumentImpl::From(m_document.get());
    const std::shared_ptr<engine::ViewerPageSizeWorker> first = document->ViewerFarSizes(40);
    ASSERT_TRUE(first);
    EXPECT_EQ(document->ViewerFarSizes(40), first);
    const auto read = [&] {
        EXPECT_TRUE(WaitFor([&] { return first->Available() >= 40 || first->Failed(); }, "every size read"));
        return first->Available();
    };
    EXPECT_EQ(read(), 40u);
    EngineRef<IPD_PageOrganizer> organizer(m_document->GetPageOrganizer());
    ASSERT_TRUE(organizer);
    ASSERT_EQ(PD_OK, organizer->SetPageRotation(3, 90));
    EXPECT_FALSE(first->Reads(document->PdfDocument(), 40));
    EXPECT_EQ(document->ViewerFarSizes(40), nullptr);
}

// With one thread, every waiting job of the page view's lane is drawn before any of the strip's,
// whichever was handed over first.
TEST(ViewerRenderLanes, ALowerRankedLaneIsDrawnFirst)
{
    using namespace orvend::engine;
    ASSERT_EQ(PDF_LoadSDK(nullptr), 0);
    fz_context* ctx = ThreadContext();
    std::vector<int> order;  // appended under the workers' lock
    ViewerRenderWorkers workers(1);
    const int strip = workers.OpenLane(1);
    const int view = workers.OpenLane(0);
    for (int lane : {strip, view})
        workers.SetOnFinished([&order, lane] { order.push_back(lane); }, lane);
    const auto jobs = [ctx] {
        std::vector<TileJob> made(3);
        for (size_t i = 0; i < made.size(); ++i) {
            made[i].key.column = int(i);
            made[i].list = fz_new_display_list(ctx, fz_make_rect(0, 0, 8, 8));
            made[i].width = made[i].height = 8;
        }
        return made;
    };
    workers.SetHeld(true);
    workers.Submit(jobs(), strip);
    workers.Submit(jobs(), view);
    workers.SetHeld(false);
    ASSERT_TRUE(workers.WaitUntilIdle(60000, strip));
    ASSERT_TRUE(workers.WaitUntilIdle(60000, view));
    EXPECT_EQ(order, (std::vector<int>{view, view, view, strip, strip, strip}));
    EXPECT_EQ(workers.TakeFinished(view).size(), 3u);
    EXPECT_EQ(workers.TakeFinished(strip).size(), 3u);
    workers.CloseLane(strip);
    workers.Submit(jobs(), strip);  // a closed lane takes nothing
    EXPECT_EQ(workers.Outstanding(strip), 0);
}

}  // namespace
}  // namespace orvend::test
