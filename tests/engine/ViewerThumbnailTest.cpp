// The viewer in thumbnail mode as the page-thumbnail strip drives it: the pane's options (no gap,
// no margin, 96 dpi), the nine zoom steps, cells with room for the page number, and a rendered-
// piece memory of its own.
#include "ViewerFixture.h"
#include "common/WaitFor.h"
#include "engine/PDSDK_Thumbnails.h"

namespace orvend::test {
namespace {

// The options record the thumbnail pane hands over: continuous layout, flag 1, no rotation,
// zoom 1, no gap between the cells and no margin round the grid.
constexpr PD_ViewerOptions kStripOptions{PD_LAYOUT_CONTINUOUS, 1, 0, 1.0f, 0, 0};

class ViewerThumbnailTest : public ViewerFixture {
protected:
    // A strip as wide as the navigation panel's pane over A4 pages.
    void OpenStrip(int pageCount, int step, int width = 260, int height = 600)
    {
        Open(std::vector<TestPageSpec>(pageCount, TestPageSpec{595, 842, 0, ""}), width, height, 1);
        m_viewer->SetDeviceOptions(96, 96, &kStripOptions);
        m_viewer->SetZoom(PD_ZOOM_CUSTOM, PDSDK_ThumbnailZoom(step), -1, -1, 1);
    }

    PixelRect Cell(int page)
    {
        PixelRect cell;
        EXPECT_EQ(PD_OK, m_viewer->GetPageBounds(&cell, page));
        return cell;
    }
};

TEST(ThumbnailZoom, NineStepsHeldInRange)
{
    const float expected[] = {0.0312f, 0.0625f, 0.125f, 0.18f, 0.25f, 0.3333f, 0.396f, 0.5f, 0.6667f};
    for (int step = 0; step < PD_THUMBNAIL_ZOOM_STEPS; ++step)
        EXPECT_FLOAT_EQ(expected[step], PDSDK_ThumbnailZoom(step)) << step;
    EXPECT_FLOAT_EQ(0.0312f, PDSDK_ThumbnailZoom(-1));
    EXPECT_FLOAT_EQ(0.6667f, PDSDK_ThumbnailZoom(9));
    EXPECT_FLOAT_EQ(0.125f, PDSDK_ThumbnailZoom(PD_THUMBNAIL_PANEL_STEP));
    EXPECT_FLOAT_EQ(0.25f, PDSDK_ThumbnailZoom(PD_THUMBNAIL_ORGANISER_STEP));
}

struct StepCase {
    int step;
    int pageWidth, pageHeight;  // A4 at the step's zoom, 96 dpi
    int columns;  // in a 260-pixel strip
};

class ThumbnailStep : public ViewerThumbnailTest, public testing::WithParamInterface<StepCase> {};

TEST_P(ThumbnailStep, CellsHoldThePageAndItsNumber)
{
    const StepCase& c = GetParam();
    OpenStrip(10, c.step);
    const PixelRect page = PageRect(0), cell = Cell(0);
    EXPECT_EQ(c.pageWidth, page.Width());
    EXPECT_EQ(c.pageHeight, page.Height());
    // Six pixels round the page, eighteen more below it for the number.
    EXPECT_EQ(page.left - cell.left, 6);
    EXPECT_EQ(cell.right - page.right, 6);
    EXPECT_EQ(page.top - cell.top, 6);
    EXPECT_EQ(cell.bottom - page.bottom, 18);
    // Cells touch: the next page is beside this one in a row of several, below it otherwise.
    const PixelRect next = Cell(1);
    if (c.columns > 1) {
        EXPECT_EQ(PD_FLOW_HORIZONTAL, m_viewer->GetFlowDirection());
        EXPECT_EQ(next.left, cell.right);
        EXPECT_EQ(next.top, cell.top);
        EXPECT_EQ(Cell(c.columns).top, cell.bottom) << "a new row after " << c.columns;
        EXPECT_EQ(Cell(c.columns).left, cell.left);
    } else {
        EXPECT_EQ(PD_FLOW_VERTICAL, m_viewer->GetFlowDirection());
        EXPECT_EQ(next.top, cell.bottom);
        EXPECT_EQ(next.left, cell.left);
    }
    int width = 0, height = 0;
    m_viewer->GetDocumentSize(&width, &height);
    EXPECT_EQ(c.columns * cell.Width(), width);
    EXPECT_EQ((10 + c.columns - 1) / c.columns * cell.Height(), height);
}

INSTANTIATE_TEST_SUITE_P(Thumbnails, ThumbnailStep,
                         testing::Values(StepCase{0, 25, 35, 7}, StepCase{1, 50, 70, 4}, StepCase{2, 99, 140, 2},
                                         StepCase{3, 143, 202, 1}, StepCase{4, 198, 281, 1}, StepCase{5, 264, 374, 1},
                                         StepCase{6, 314, 445, 1}, StepCase{7, 397, 561, 1}, StepCase{8, 529, 748, 1}));

TEST_F(ViewerThumbnailTest, NarrowGridIsCentredAndWideCellsScrollSideways)
{
    OpenStrip(10, PD_THUMBNAIL_PANEL_STEP);  // two cells of 111 in 260
    EXPECT_EQ(Cell(0).left, (260 - 222) / 2);
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, PDSDK_ThumbnailZoom(8), -1, -1, 1);  // a cell of 541
    EXPECT_EQ(Cell(0).left, 0);
    m_viewer->SetScrollX(100);
    EXPECT_EQ(Cell(0).left, -100);
}

TEST_F(ViewerThumbnailTest, SmallerPagesSitInTheMiddleOfCellsOfTheLargest)
{
    Open(MixedPages(), 700, 600, 1);
    m_viewer->SetDeviceOptions(72, 72, &kStripOptions);
    // Largest page 300 × 400: every cell 312 × 424; two columns in 700.
    for (int page = 0; page < 4; ++page) {
        const PixelRect cell = Cell(page), rect = PageRect(page);
        EXPECT_EQ(312, cell.Width()) << page;
        EXPECT_EQ(424, cell.Height()) << page;
        EXPECT_EQ(rect.left - cell.left, cell.right - rect.right) << page;
        EXPECT_EQ(rect.top - (cell.top + 6), cell.bottom - 18 - rect.bottom) << page;
    }
    EXPECT_EQ(Cell(2).top, Cell(0).bottom);
}

TEST_F(ViewerThumbnailTest, GoingToAPageShowsItsRowAtTheTop)
{
    OpenStrip(40, PD_THUMBNAIL_PANEL_STEP, 260, 300);
    m_viewer->GoToPage(9, 0);  // row 4 of two columns
    EXPECT_EQ(Cell(8).top, 0);
    EXPECT_EQ(Cell(9).top, 0);
    int height = 0;
    m_viewer->GetDocumentSize(nullptr, &height);
    // The end of the strip: the last cell's bottom at the window's bottom.
    m_viewer->SetScrollY(height);
    EXPECT_EQ(Cell(39).bottom, 300);
}

TEST_F(ViewerThumbnailTest, RenderedPiecesStayWithinTheStripAndItsReadAhead)
{
    // At the largest step a page takes 529 × 748 × 3 bytes: 300 pages would hold 340 MiB. One
    // thumbnail a row in a 560-pixel strip, at most four rows within a strip height of an
    // 800-high view.
    OpenStrip(300, 8, 560, 800);
    const size_t thumbnail = 529u * 748 * 3;
    int height = 0;
    m_viewer->GetDocumentSize(nullptr, &height);
    size_t largest = 0;
    for (int y = 0; y < height; y += 800) {
        m_viewer->SetScrollY(y);
        ASSERT_TRUE(m_host->RunTimer(m_viewer.get())) << "at " << y;
        largest = std::max(largest, Impl()->CachedBytes());
    }
    EXPECT_GT(largest, 0u);
    EXPECT_LE(largest, 6 * thumbnail);
    EXPECT_EQ(m_host->visible.count(299), 1u);
}

TEST_F(ViewerThumbnailTest, RecordedContentIsKeptForTheStripAndItsReadAheadOnly)
{
    // One thumbnail a row (cells of 305 pixels) in a 600-pixel strip that follows the page view a
    // page at a time, as paging moves it: the pages in view and a strip height the way it moves
    // keep their recorded content, those it has moved past none.
    OpenStrip(60, 4, 260, 600);
    const int cell = Cell(0).Height();
    ASSERT_EQ(cell, 305);
    const auto showAndReadAhead = [&](int first) {
        m_viewer->SetScrollY(first * cell);
        EXPECT_TRUE(m_host->RunTimer(m_viewer.get()));
        m_viewer->FinishDeferredRender();
        EXPECT_TRUE(m_host->RunTimer(m_viewer.get()));
        EXPECT_TRUE(WaitFor([this] { return Impl()->OutstandingJobs() == 0; }, "all pieces drawn"));
        m_viewer->OnTimerStep();
        EXPECT_TRUE(Impl()->IsViewComplete()) << "at page " << first;
    };
    // Which pages hold content: those whose cell meets the view and the strip height beyond it
    // the way the strip last moved (down: below the view; up: above it).
    const auto expectContentFor = [&](int first, int direction) {
        for (int page = 0; page < 60; ++page) {
            const PixelRect at = Cell(page);
            const bool inView = at.bottom > 0 && at.top < 600;
            const bool ahead = direction > 0 ? at.top >= 600 && at.top < 1200 : at.bottom <= 0 && at.bottom > -600;
            if (inView) {
                EXPECT_TRUE(Impl()->HasContent(page)) << "page " << page << " in view at " << first;
            } else if (!ahead) {
                EXPECT_FALSE(Impl()->HasContent(page)) << "page " << page << " kept at " << first;
            }
        }
    };
    for (int first = 0; first <= 20; ++first) {
        showAndReadAhead(first);
        expectContentFor(first, 1);
    }
    // Turning back, the thumbnail coming into view is recorded and drawn; the content kept turns
    // with the strip.
    for (int first = 19; first >= 14; --first) {
        showAndReadAhead(first);
        EXPECT_EQ(Impl()->ReadingDirection(), -1);
        expectContentFor(first, -1);
    }
}

TEST_F(ViewerThumbnailTest, ThePieceLimitFollowsTheStripsSize)
{
    // The thumbnails within a strip height of the view; paging through a long book keeps no
    // more than that, and a taller strip keeps more.
    OpenStrip(300, 2, 260, 600);
    const PixelRect page = PageRect(0), cell = Cell(0);
    const size_t thumbnail = size_t(page.Width()) * page.Height() * 3;
    const size_t columns = 260 / cell.Width();
    // Three strip heights meet at most this many rows.
    const size_t rows = 3 * 600 / cell.Height() + 2;
    int height = 0;
    m_viewer->GetDocumentSize(nullptr, &height);
    size_t largest = 0;
    for (int y = 0; y < height; y += 600) {
        m_viewer->SetScrollY(y);
        ASSERT_TRUE(m_host->RunTimer(m_viewer.get())) << "at " << y;
        largest = std::max(largest, Impl()->CachedBytes());
    }
    EXPECT_GE(largest, 2 * columns * thumbnail) << "what the view shows is kept";
    EXPECT_LE(largest, rows * columns * thumbnail);
    const size_t limit = Impl()->CacheLimit();
    m_viewer->SetClientSize(260, 1200);
    m_viewer->SetScrollY(0);
    ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
    EXPECT_GT(Impl()->CacheLimit(), limit);
}

}  // namespace
}  // namespace orvend::test
