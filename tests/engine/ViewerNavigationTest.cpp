// Scrolling, going to pages, positions and destinations, and the back/forward history.
#include <cmath>
#include <filesystem>
#include <limits>

#include "ViewerFixture.h"

namespace orvend::test {
namespace {

class ViewerNavigationTest : public ViewerFixture {};

TEST_F(ViewerNavigationTest, ScrollPositionStaysWithinTheDocument)
{
    Open(MixedPages(), 400, 300);  // document 336 × 910
    m_viewer->SetScrollY(-5);
    EXPECT_EQ(m_viewer->GetScrollY(), 0);
    m_viewer->SetScrollY(100000);
    EXPECT_EQ(m_viewer->GetScrollY(), 910 - 300);
    m_viewer->ScrollBy(0, -120, 0);
    EXPECT_EQ(m_viewer->GetScrollY(), 610 - 120);
    m_viewer->SetScrollX(50);  // narrower than the window: nothing to scroll
    EXPECT_EQ(m_viewer->GetScrollX(), 0);
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 2.0f, -1, -1, 1);  // 636 wide
    m_viewer->SetScrollX(100000);
    EXPECT_EQ(m_viewer->GetScrollX(), 636 - 400);
    m_viewer->ScrollBy(-1000, 0, 1);
    EXPECT_EQ(m_viewer->GetScrollX(), 0);
}

TEST_F(ViewerNavigationTest, ZoomKeepsThePlaceAtTheTopOfTheWindow)
{
    Open(MixedPages(), 400, 300);
    m_viewer->GoToPage(1, 0);
    ASSERT_EQ(PageRect(1).top, 0);
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 0.5f, -1, -1, 1);
    EXPECT_EQ(PageRect(1).top, 0);
    // A given point keeps the document place under it.
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 1.0f, -1, -1, 1);
    const PixelRect before = PageRect(1);
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 2.0f, before.left + 100, before.top + 100, 1);
    const PixelRect after = PageRect(1);
    EXPECT_NEAR(after.left + (100 * 2), before.left + 100, 1);
    EXPECT_NEAR(after.top + (100 * 2), before.top + 100, 1);
}

TEST_F(ViewerNavigationTest, GoToPagePutsItsTopAtTheWindowTop)
{
    Open(MixedPages(), 400, 300);
    m_viewer->GoToPage(2, 1);
    EXPECT_EQ(m_viewer->GetScrollY(), 534);
    EXPECT_EQ(PageRect(2).top, 0);
    m_viewer->GoToPage(3, 1);  // the last page cannot reach the top: the scroll stops at the end
    EXPECT_EQ(m_viewer->GetScrollY(), 910 - 300);
    const int before = m_viewer->GetScrollY();
    m_viewer->GoToPage(4, 1);
    m_viewer->GoToPage(-1, 1);
    EXPECT_EQ(m_viewer->GetScrollY(), before);
}

// Another program rewrites the open file in place with a shorter document before the far pages'
// sizes were read: going to the last page finds the file ending early. The host is told once
// (it checks the file then), and the view shows the pages there are.
TEST_F(ViewerNavigationTest, AFileEndingBeforeItsCountIsToldToTheHostOnce)
{
    Open(std::vector<TestPageSpec>(300, TestPageSpec{200, 100, 0, ""}), 400, 300);
    const std::string shorter = WriteTestPdf(m_folder.Path() + "/shorter.pdf", MixedPages());
    std::filesystem::copy_file(shorter, m_path, std::filesystem::copy_options::overwrite_existing);
    m_viewer->GoToPage(299, 1);
    EXPECT_EQ(m_host->endedEarly, 1);
    const int count = Impl()->KnownPageSizes();
    EXPECT_LT(count, 300);
    EXPECT_TRUE(!m_host->visible.empty() && *m_host->visible.rbegin() < count);
    m_viewer->GoToPage(0, 1);
    m_viewer->GoToPage(count - 1, 1);
    EXPECT_EQ(m_host->endedEarly, 1);
}

TEST_F(ViewerNavigationTest, GoToPagePositionShowsThatPointAtTheTopLeft)
{
    Open(MixedPages(), 400, 300);
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 2.0f, -1, -1, 1);
    m_viewer->GoToPagePosition(1, 10, 20);
    EXPECT_EQ(PageRect(1).left, -20);
    EXPECT_EQ(PageRect(1).top, -40);
}

TEST_F(ViewerNavigationTest, DestinationXyzSetsZoomAndPlace)
{
    Open(MixedPages(), 400, 300);
    PD_Destination destination;
    destination.pageIndex = 3;  // 250 × 250
    destination.kind = PD_DEST_XYZ;
    destination.values[0] = 50;
    destination.values[1] = 200;  // 50 points below the page's top edge
    destination.values[2] = 2;
    m_viewer->GoToDestination(&destination);
    EXPECT_EQ(m_viewer->GetZoom(), 2.0f);
    EXPECT_EQ(m_viewer->GetZoomMode(), PD_ZOOM_CUSTOM);
    EXPECT_EQ(PageRect(3).left, -100);
    EXPECT_EQ(PageRect(3).top, -100);

    // Zoom 0 keeps the zoom; a coordinate that is not a number keeps the scroll of its axis.
    destination.pageIndex = 1;
    destination.values[0] = std::numeric_limits<float>::quiet_NaN();
    destination.values[1] = 400;
    destination.values[2] = 0;
    const int scrollX = m_viewer->GetScrollX();
    m_viewer->GoToDestination(&destination);
    EXPECT_EQ(m_viewer->GetZoom(), 2.0f);
    EXPECT_EQ(m_viewer->GetScrollX(), scrollX);
    EXPECT_EQ(PageRect(1).top, 0);
}

TEST_F(ViewerNavigationTest, DestinationOnATurnedPageFollowsItsRotation)
{
    Open(MixedPages(), 400, 300);
    PD_Destination destination;
    destination.pageIndex = 2;  // 100 × 200 with /Rotate 90
    destination.values[0] = 0;  // its lower-left corner is the top-left once turned clockwise
    destination.values[1] = 0;
    destination.values[2] = 4;
    m_viewer->GoToDestination(&destination);
    EXPECT_EQ(PageRect(2).left, 0);
    EXPECT_EQ(PageRect(2).top, 0);
    EXPECT_EQ(PageRect(2).Width(), 800);
}

TEST_F(ViewerNavigationTest, FitDestinationsSetTheirFitModes)
{
    Open(MixedPages(), 400, 300);
    struct Case {
        int kind;
        int mode;
    } const cases[] = {{PD_DEST_FIT, PD_ZOOM_FIT_PAGE},
                       {PD_DEST_FITH, PD_ZOOM_FIT_WIDTH},
                       {PD_DEST_FITV, PD_ZOOM_FIT_HEIGHT},
                       {PD_DEST_FITB, PD_ZOOM_FIT_PAGE}};
    for (const Case& c : cases) {
        PD_Destination destination;
        destination.pageIndex = 1;
        destination.kind = c.kind;
        destination.values[0] = std::numeric_limits<float>::quiet_NaN();
        m_viewer->GoToDestination(&destination);
        EXPECT_EQ(m_viewer->GetZoomMode(), c.mode) << c.kind;
        EXPECT_EQ(m_viewer->GetZoom(), m_viewer->GetFitZoom(c.mode)) << c.kind;
    }
    // FitR: the rectangle fills the window (here its height limits) and stands in its middle.
    PD_Destination rect;
    rect.pageIndex = 1;
    rect.kind = PD_DEST_FITR;
    rect.values[0] = 100, rect.values[1] = 150, rect.values[2] = 200, rect.values[3] = 250;
    m_viewer->GoToDestination(&rect);
    EXPECT_NEAR(m_viewer->GetZoom(), 3.0f, 1e-5);
    EXPECT_NEAR(PageRect(1).left + 450, 200, 1);  // its middle (150, 200) at the window's middle
    EXPECT_NEAR(PageRect(1).top + 600, 150, 1);
}

TEST_F(ViewerNavigationTest, BadDestinationsAreIgnored)
{
    Open(MixedPages(), 400, 300);
    PD_Destination destination;
    destination.pageIndex = 4;
    m_viewer->GoToDestination(&destination);
    destination.pageIndex = 1;
    destination.kind = 9;
    m_viewer->GoToDestination(&destination);
    m_viewer->GoToDestination(nullptr);
    EXPECT_EQ(m_viewer->GetScrollY(), 0);
    EXPECT_EQ(m_viewer->CanGoPrevious(), 0);
}

TEST_F(ViewerNavigationTest, BackAndForwardRetraceTheJumps)
{
    Open(MixedPages(), 400, 300);
    EXPECT_EQ(m_viewer->CanGoPrevious(), 0);
    m_viewer->GoToPage(0, 0);  // not a jump of the user: no history
    EXPECT_EQ(m_viewer->CanGoPrevious(), 0);
    m_viewer->SetScrollY(40);
    m_viewer->GoToPage(2, 1);
    m_viewer->GoToPagePosition(1, 0, 100);
    EXPECT_EQ(m_viewer->CanGoPrevious(), 1);
    EXPECT_EQ(m_viewer->CanGoNext(), 0);
    m_viewer->GoPrevious();
    EXPECT_EQ(m_viewer->GetScrollY(), 534);
    m_viewer->GoPrevious();
    EXPECT_EQ(m_viewer->GetScrollY(), 40);
    EXPECT_EQ(m_viewer->CanGoPrevious(), 0);
    EXPECT_EQ(m_viewer->CanGoNext(), 1);
    m_viewer->GoNext();
    EXPECT_EQ(m_viewer->GetScrollY(), 534);
    m_viewer->GoToPage(3, 1);  // a new jump drops the forward list
    EXPECT_EQ(m_viewer->CanGoNext(), 0);
}

TEST_F(ViewerNavigationTest, HistoryReturnsToThePlaceAfterAZoomChange)
{
    Open(MixedPages(), 400, 300);
    m_viewer->GoToPagePosition(1, 0, 100);
    m_viewer->GoToPage(3, 1);
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 2.0f, -1, -1, 1);
    m_viewer->GoPrevious();
    EXPECT_EQ(PageRect(1).top, -200);  // 100 points down page 1, at zoom 2
}

TEST_F(ViewerNavigationTest, SinglePageLayoutTurnsPagesWhenScrollingOnFromItsEnd)
{
    Open(MixedPages(), 400, 300);
    m_viewer->SetPageLayout(PD_LAYOUT_SINGLE_PAGE, 0);
    m_viewer->GoToPage(1, 0);  // 436 high in a 300 window
    m_viewer->ScrollBy(0, 500, 0);
    EXPECT_EQ(m_viewer->GetScrollY(), 136);
    PixelRect rect;
    EXPECT_EQ(m_viewer->GetPageRect(&rect, 2, 0), PD_ERROR);
    m_viewer->ScrollBy(0, 10, 1);  // dragging stays on the page
    EXPECT_EQ(m_viewer->GetPageRect(&rect, 2, 0), PD_ERROR);
    m_viewer->ScrollBy(0, 10, 0);
    EXPECT_EQ(m_viewer->GetPageRect(&rect, 2, 0), PD_OK);
    EXPECT_EQ(m_host->visible, (std::set<int>{2}));
    m_viewer->ScrollBy(0, -10, 0);  // back: page 1, from its bottom
    EXPECT_EQ(m_viewer->GetPageRect(&rect, 1, 0), PD_OK);
    EXPECT_EQ(m_viewer->GetScrollY(), 136);
}

TEST_F(ViewerNavigationTest, VisibilityFollowsTheWindow)
{
    Open(MixedPages(), 400, 300);
    m_viewer->GoToPage(0, 0);
    EXPECT_EQ(m_host->visible, (std::set<int>{0, 1}));
    m_viewer->SetScrollY(530);  // 530 … 830: the gap above page 2 is in view, and pages 2 and 3
    EXPECT_EQ(m_host->visible, (std::set<int>{2, 3}));
    m_viewer->SetScrollY(120);  // 120 … 420: the end of page 0 is above
    EXPECT_EQ(m_host->visible, (std::set<int>{1}));
}

TEST_F(ViewerNavigationTest, RefreshPagesReadsNewSizesAndKeepsThePlace)
{
    Open(MixedPages(), 400, 300);
    m_viewer->SetScrollY(200);
    // Another file of a different size, taken up in place, as after a save.
    std::vector<TestPageSpec> pages = MixedPages();
    pages[0].height = 300;
    const std::string changed = WriteTestPdf(m_folder.Path() + "/changed.pdf", pages);
    ASSERT_EQ(0, m_document->Load(changed.c_str(), 1));
    m_viewer->RefreshPages();
    EXPECT_EQ(PageRect(0, 1).Height(), 300);
    EXPECT_EQ(PageRect(1).top, 126 - 200);  // page 1 stays where it was in the window
}

}  // namespace
}  // namespace orvend::test
