// Layout of the engine viewer: page rectangles in every layout, thumbnails, rotation, fit zooms.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "ViewerFixture.h"
#include "engine/ViewerLayout.h"

namespace orvend::test {
namespace {

class ViewerLayoutTest : public ViewerFixture {};

// One layout with its expected document size and page rectangles. The rectangles are indexed by
// page, and an empty one also means that GetPageRect must return PD_ERROR for that page.
struct LayoutCase {
    const char* name;
    int mode;
    int shownPage;  // the page gone to first (single-page layouts show its row)
    int documentWidth, documentHeight;
    std::vector<PixelRect> rects;  // document pixels; an empty rectangle: not laid out
};

// Margins 18, gap 8, one pixel per point. Pages: 200×100, 300×400, 200×100 (turned), 250×250.
const LayoutCase kLayouts[] = {
    {"continuous",
     PD_LAYOUT_CONTINUOUS,
     0,
     336,
     910,
     {{68, 18, 268, 118}, {18, 126, 318, 526}, {68, 534, 268, 634}, {43, 642, 293, 892}}},
    {"single", PD_LAYOUT_SINGLE_PAGE, 1, 336, 436, {{}, {18, 18, 318, 418}, {}, {}}},
    {"continuousFacing",
     PD_LAYOUT_CONTINUOUS_FACING,
     0,
     544,
     694,
     {{18, 168, 218, 268}, {226, 18, 526, 418}, {18, 501, 218, 601}, {226, 426, 476, 676}}},
    {"facing", PD_LAYOUT_FACING, 3, 494, 286, {{}, {}, {18, 93, 218, 193}, {226, 18, 476, 268}}},
};

// In the continuous case the width is 300 + 2 × 18 = 336 and the height is 18 + 100 + 8 + 400 + 8
// + 100 + 8 + 250 + 18 = 910; page 0 is centred at (336 − 200) / 2 = 68. In the facing rows the
// shorter page is centred on the taller: page 0 starts at 18 + (400 − 100) / 2 = 168.
TEST_F(ViewerLayoutTest, PageRectanglesOfEveryLayout)
{
    Open(MixedPages());
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        m_viewer->SetPageLayout(c.mode, 1);
        // Must follow the layout change: the modes that are not continuous lay out just the row of
        // the page gone to, so page 3 in facing brings pages 2 and 3 and leaves the first two
        // without a rectangle.
        m_viewer->GoToPage(c.shownPage, 0);
        int width = 0, height = 0;
        m_viewer->GetDocumentSize(&width, &height);
        EXPECT_EQ(width, c.documentWidth);
        EXPECT_EQ(height, c.documentHeight);
        for (int page = 0; page < 4; ++page) {
            // A new rectangle for each page, so that a page that is not laid out is not compared
            // with the coordinates of the page before.
            PixelRect rect;
            // Flag 1 asks for document pixels, which neither scrolling nor centring moves; flag 0
            // asks for view pixels.
            const int status = m_viewer->GetPageRect(&rect, page, 1);
            EXPECT_EQ(rect, c.rects[page]) << "page " << page;
            EXPECT_EQ(status, c.rects[page] == PixelRect{} ? PD_ERROR : PD_OK) << "page " << page;
        }
    }
}

TEST_F(ViewerLayoutTest, ViewRectanglesAreDocumentRectanglesMovedByScrollAndCentring)
{
    Open(MixedPages(), 400, 300);
    // The document (336 wide) is narrower than the window: it is centred, 32 pixels in.
    EXPECT_EQ(PageRect(0), (PixelRect{100, 18, 300, 118}));
    m_viewer->SetScrollY(100);
    // Document rectangle {18, 126, 318, 526} moved right by the 32 of centring and up by the 100
    // scrolled.
    EXPECT_EQ(PageRect(1), (PixelRect{50, 26, 350, 426}));
    PixelRect bounds;
    // Outside the thumbnail grid the bounds of a page are its view rectangle; in the grid they are
    // the whole cell.
    ASSERT_EQ(PD_OK, m_viewer->GetPageBounds(&bounds, 1));
    EXPECT_EQ(bounds, PageRect(1));
    EXPECT_EQ(m_viewer->GetFlowDirection(), PD_FLOW_VERTICAL);
    m_viewer->SetPageLayout(PD_LAYOUT_CONTINUOUS_FACING, 2);
    EXPECT_EQ(m_viewer->GetFlowDirection(), PD_FLOW_HORIZONTAL);
    int mode = -1, flag = -1;
    m_viewer->GetPageLayout(&mode, &flag);
    EXPECT_EQ(mode, PD_LAYOUT_CONTINUOUS_FACING);
    EXPECT_EQ(flag, 2);
    // Valid pages here are 0 to 3, so one past the end and a negative index are both refused.
    EXPECT_EQ(m_viewer->GetPageRect(&bounds, 4, 0), PD_ERROR);
    EXPECT_EQ(m_viewer->GetPageRect(&bounds, -1, 0), PD_ERROR);
}

TEST_F(ViewerLayoutTest, UnknownLayoutModeIsIgnored)
{
    Open(MixedPages());
    // Neither argument is taken when the mode is unknown: the flag 5 is dropped with it, and the
    // viewer keeps the mode and flag it started with.
    m_viewer->SetPageLayout(7, 5);
    int mode = -1, flag = -1;
    m_viewer->GetPageLayout(&mode, &flag);
    EXPECT_EQ(mode, PD_LAYOUT_CONTINUOUS);
    EXPECT_EQ(flag, 1);
}

TEST_F(ViewerLayoutTest, ThumbnailGridHasCellsWithRoomForNumbers)
{
    Open(MixedPages(), 700, 300, 1);
    // Each cell is sized by the largest page: 300 × 400 at half size is 150 × 200, to which the
    // cell adds 12 pixels across and 24 down.
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 0.5f, -1, -1, 1);
    // Largest thumbnail 150 × 200: cells 162 × 224; (700 − 36 + 8) / 170 = 3 columns.
    EXPECT_EQ(m_viewer->GetFlowDirection(), PD_FLOW_HORIZONTAL);
    PixelRect first, second, fourth;
    m_viewer->GetPageBounds(&first, 0);
    m_viewer->GetPageBounds(&second, 1);
    m_viewer->GetPageBounds(&fourth, 3);
    EXPECT_EQ(first.Width(), 162);
    EXPECT_EQ(first.Height(), 224);
    EXPECT_EQ(second.left - first.right, 8);
    EXPECT_EQ(second.top, first.top);
    EXPECT_EQ(fourth.left, first.left);  // the fourth page starts the second row
    EXPECT_EQ(fourth.top, first.bottom + 8);
    for (int page = 0; page < 4; ++page) {
        PixelRect cell, rect = PageRect(page);
        m_viewer->GetPageBounds(&cell, page);
        EXPECT_GE(rect.left, cell.left);
        EXPECT_LE(rect.right, cell.right);
        EXPECT_GE(rect.top, cell.top);
        EXPECT_GE(cell.bottom - rect.bottom, 18) << "room for the page number";
    }
    // Now (200 − 36 + 8) / 170 leaves one column, so the flow turns vertical without any change of
    // layout mode.
    m_viewer->SetClientSize(200, 300);
    EXPECT_EQ(m_viewer->GetFlowDirection(), PD_FLOW_VERTICAL);
}

TEST(ViewerLayoutMemory, ABooksLayoutHoldsARectangleAPageAndItsRows)
{
    // A book of 2,000 pages stays laid out twice (the page view, the strip) while it is open: a
    // rectangle a page and its rows, no second rectangle for bounds the rows and columns give.
    using orvend::engine::DocRect;
    using orvend::engine::LayoutSettings;
    using orvend::engine::PageGeometry;
    using orvend::engine::ViewerLayout;
    // At the grid's scale of 0.125 such a page is 74.375 × 105.25, which gives the 74 × 105 pixels
    // used below.
    const std::vector<PageGeometry> pages(2000, PageGeometry{0, 0, 595, 842, 0});
    struct Case {
        const char* name;
        LayoutSettings settings;
        size_t rows;
    };
    LayoutSettings grid;
    grid.thumbnails = true;
    grid.scaleX = grid.scaleY = 0.125;
    grid.gap = 4;
    grid.margin = 10;
    // Columns: (260 − 2 × 10 + 4) / (86 + 4) = 2 whole ones, hence 1,000 rows for 2,000 pages.
    grid.clientWidth = 260;  // pages of 74 × 105, cells of 86 × 129: two columns
    LayoutSettings facing;
    facing.mode = PD_LAYOUT_CONTINUOUS_FACING;
    for (const Case& c : {Case{"continuous", LayoutSettings{}, 2000}, Case{"facing", facing, 1000}, Case{"grid", grid, 1000}}) {
        ViewerLayout layout;
        layout.Build(pages, c.settings);
        // An upper bound, not an exact size: beyond one rectangle a page it allows 8 bytes a page
        // and 24 a row, so 40,000 bytes for the grid.
        EXPECT_LE(layout.HeldBytes(), pages.size() * (sizeof(DocRect) + 8) + c.rows * 24) << c.name;
        // Bounds: the page itself in rows, the cell in the grid; what PagesIn finds meets them.
        for (int page : {0, 1, 2, 1001, 1999}) {
            const DocRect bounds = layout.Bounds(page), rect = layout.PageRect(page);
            if (c.settings.thumbnails) {
                const int64_t cellWidth = 74 + 2 * ViewerLayout::kThumbnailPadding;
                const int64_t cellHeight = 105 + ViewerLayout::kThumbnailPadding + ViewerLayout::kThumbnailLabelHeight;
                // Even pages stand in the left column, odd ones in the right. Page 1001 is in
                // column 1 of row 500: left 10 + 90 = 100, top 10 + 500 × 133 = 66,510.
                EXPECT_EQ(bounds.left, 10 + (page % 2) * (cellWidth + 4)) << page;
                EXPECT_EQ(bounds.right - bounds.left, cellWidth) << page;
                EXPECT_EQ(bounds.top, 10 + (page / 2) * (cellHeight + 4)) << page;
                EXPECT_EQ(bounds.bottom - bounds.top, cellHeight) << page;
                EXPECT_TRUE(bounds.left < rect.left && rect.right < bounds.right && bounds.top < rect.top &&
                            rect.bottom < bounds.bottom)
                    << page;
            } else {
                EXPECT_EQ(std::make_tuple(bounds.left, bounds.top, bounds.right, bounds.bottom),
                          std::make_tuple(rect.left, rect.top, rect.right, rect.bottom))
                    << page;
            }
            // Only membership is checked, so the search may return other pages too.
            const std::vector<int> found = layout.PagesIn(bounds.left, bounds.top, bounds.right, bounds.bottom);
            EXPECT_NE(std::find(found.begin(), found.end(), page), found.end()) << c.name << " " << page;
        }
        // A strip that begins exactly at the document's lower end must meet no page, not even the
        // last row.
        EXPECT_TRUE(layout.PagesIn(0, layout.Height(), layout.Width(), layout.Height() + 100).empty()) << c.name;
    }
}

TEST_F(ViewerLayoutTest, ViewRotationTurnsEveryPage)
{
    Open(MixedPages());
    m_viewer->SetRotation(1);
    EXPECT_EQ(m_viewer->GetRotation(), 1);
    EXPECT_EQ(PageRect(0).Width(), 100);
    EXPECT_EQ(PageRect(0).Height(), 200);
    EXPECT_EQ(PageRect(2).Width(), 100);  // its own quarter turn and the view's make a half turn
    EXPECT_EQ(PageRect(2).Height(), 200);
    // Quarter turns are taken modulo four, negative ones included: −3 becomes 1, and 4 below
    // becomes 0.
    m_viewer->SetRotation(-3);
    EXPECT_EQ(m_viewer->GetRotation(), 1);
    m_viewer->SetRotation(4);
    EXPECT_EQ(m_viewer->GetRotation(), 0);
    EXPECT_EQ(PageRect(0).Width(), 200);
}

struct FitCase {
    int mode;
    double expected;  // at 400 × 300, margins 18, widest page 300, tallest 400
};

TEST_F(ViewerLayoutTest, FitZoomsEqualWhatTheirModeSets)
{
    Open(MixedPages(), 400, 300);
    // Width: 400 − 36 = 364 over the widest page. Height: 300 − 36 = 264 over the tallest. Page
    // takes the smaller of the two, 0.66. Window leaves the margins out, so its smaller ratio is
    // 300 / 400 = 0.75.
    const FitCase cases[] = {{PD_ZOOM_FIT_WIDTH, 364.0 / 300},
                             {PD_ZOOM_FIT_HEIGHT, 264.0 / 400},
                             {PD_ZOOM_FIT_PAGE, 264.0 / 400},
                             {PD_ZOOM_FIT_WINDOW, 300.0 / 400}};
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.mode);
        const float fit = m_viewer->GetFitZoom(c.mode);
        EXPECT_NEAR(fit, c.expected, 1e-6);
        // The zoom argument of 1.0 has no effect in a fit mode; the mode works out its own value.
        m_viewer->SetZoom(c.mode, 1.0f, -1, -1, 1);
        EXPECT_EQ(m_viewer->GetZoomMode(), c.mode);
        // Compared exactly, since a zoom asked for and a zoom set must be the same float, not
        // merely close.
        EXPECT_EQ(m_viewer->GetZoom(), fit);
    }
    // The widest page fills the window's width less the margins at fit width.
    m_viewer->SetZoom(PD_ZOOM_FIT_WIDTH, 1.0f, -1, -1, 1);
    EXPECT_EQ(PageRect(1).Width(), 364);
    EXPECT_EQ(m_viewer->GetFitZoom(PD_ZOOM_ACTUAL_SIZE), 1.0f);
}

TEST_F(ViewerLayoutTest, FitModeFollowsTheWindowAndCustomZoomStays)
{
    Open(MixedPages(), 400, 300);
    m_viewer->SetZoom(PD_ZOOM_FIT_WIDTH, 1.0f, -1, -1, 1);
    m_viewer->SetClientSize(736, 300);
    // The fit is worked out again on resizing, without another SetZoom: (736 − 36) / 300.
    EXPECT_FLOAT_EQ(m_viewer->GetZoom(), 700.0f / 300);
    EXPECT_EQ(m_viewer->GetZoom(), m_viewer->GetFitZoom(PD_ZOOM_FIT_WIDTH));
    m_viewer->SetPageLayout(PD_LAYOUT_CONTINUOUS_FACING, 2);  // pairs: 200 + 300 wide, gap 8
    // The gap is in pixels and does not grow with the zoom, so it is subtracted before dividing:
    // 692 / 500 = 1.384.
    EXPECT_FLOAT_EQ(m_viewer->GetZoom(), (736.0f - 36 - 8) / 500);

    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 1.5f, -1, -1, 1);
    m_viewer->SetClientSize(300, 300);
    EXPECT_EQ(m_viewer->GetZoom(), 1.5f);
    // Actual size ignores the 3.0 passed with it.
    m_viewer->SetZoom(PD_ZOOM_ACTUAL_SIZE, 3.0f, -1, -1, 1);
    EXPECT_EQ(m_viewer->GetZoom(), 1.0f);
    // Neither of these two modes is accepted, so the mode set before them stays.
    m_viewer->SetZoom(PD_ZOOM_NONE, 3.0f, -1, -1, 1);
    m_viewer->SetZoom(6, 3.0f, -1, -1, 1);
    EXPECT_EQ(m_viewer->GetZoomMode(), PD_ZOOM_ACTUAL_SIZE);
    // A custom zoom beyond the range is cut to the maximum instead of being refused.
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 1000.0f, -1, -1, 1);
    EXPECT_EQ(m_viewer->GetZoom(), orvend::engine::ViewerImpl::kMaxZoom);
}

TEST_F(ViewerLayoutTest, DeferredZoomWaitsForUpdateLayout)
{
    Open(MixedPages(), 400, 300);
    // The last argument 0 puts the layout off, so the page keeps its 200 pixels until
    // UpdateLayout; the other tests pass 1 to have it at once.
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 2.0f, -1, -1, 0);
    EXPECT_EQ(PageRect(0).Width(), 200);
    m_viewer->UpdateLayout();
    EXPECT_EQ(PageRect(0).Width(), 400);
}

TEST_F(ViewerLayoutTest, ResolutionScalesActualSize)
{
    Open(MixedPages(), 400, 300);
    // The axes scale separately: 200 × 144 / 72 = 400 across, and 100 × 96 / 72 = 133.3, cut to
    // 133, down.
    m_viewer->SetDeviceOptions(144, 96, nullptr);
    EXPECT_EQ(PageRect(0).Width(), 400);
    EXPECT_EQ(PageRect(0).Height(), 133);
}

TEST_F(ViewerLayoutTest, OptionsGiveLayoutZoomAndSpacing)
{
    Open(MixedPages(), 400, 300);
    PD_ViewerOptions options;
    options.layoutMode = PD_LAYOUT_CONTINUOUS_FACING;
    options.layoutFlag = 2;
    options.zoom = 0.5f;
    options.pageGap = 4;
    options.margin = 10;
    // Options replace the spacing and layout the fixture started with, and a zoom given in them
    // puts the viewer in custom mode.
    m_viewer->SetDeviceOptions(72, 72, &options);
    EXPECT_EQ(m_viewer->GetZoom(), 0.5f);
    EXPECT_EQ(m_viewer->GetZoomMode(), PD_ZOOM_CUSTOM);
    // Top: 10 + (200 − 50) / 2 = 85. The next page starts at 10 + 100 + 4 = 114, so gap and margin
    // are not halved by the zoom.
    EXPECT_EQ(PageRect(0, 1), (PixelRect{10, 85, 110, 135}));  // row of 200 pixels, page 50 high
    EXPECT_EQ(PageRect(1, 1), (PixelRect{114, 10, 264, 210}));
}

}  // namespace
}  // namespace orvend::test
