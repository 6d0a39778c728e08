/*
 * Checks the popup list from its placement arithmetic up to a running modal list with a sub menu.
 * Placement and wheel tests call static functions on plain rectangles, while layout and drawing
 * use a list that is sized but never run. The picking tests queue their mouse input first and then
 * call DoModal, whose event loop runs it. The outcome is spread over the return value, the
 * selected item and the result data, and which of them is filled depends on whether the pick was
 * made in the list or in its sub menu.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QTimer>

#include <functional>

#include "WidgetEvents.h"
#include "uikit/PopupListDlg.h"
#include "uikit/PopupListItem.h"

using namespace orvend::test;

namespace {

using P = CPopupListDlg;

// Ten 32-px rows: 8 + 10 × 33 − 1 = 337 down to the last row's bottom, content 8 px more.
P::PlacementInput TenRows(int desktopBottom)
{
    P::PlacementInput input;
    input.templateRect = QRect(0, 0, P::kTemplateWidth, P::kTemplateHeight);
    input.wantedWidth = 180;
    input.textWidth = 60;
    input.contentHeight = 337;
    input.anchor = QPoint(100, 50);
    input.desktopBottom = desktopBottom;
    return input;
}

// Runs body once the modal list is up, then makes sure the list ends.
void WhileRunning(P& list, const std::function<void()>& body)
{
    // The timer fires only once DoModal runs its event loop, so this must be called before
    // DoModal. The body is captured by value because it runs after this function has returned.
    QTimer::singleShot(0, &list, [&list, body] {
        body();
        // A successful pick has already closed the list, and its result must not be overwritten.
        // Otherwise this ends the loop, without which DoModal would not return. A failed ASSERT
        // leaves only the body, so this still runs.
        if (list.isVisible())
            list.done(P::IDCANCEL);
    });
}

// Row rectangles do not include scrolling; adding the offset, which is zero or negative, gives the
// point in the window.
QPoint RowCentre(const P& list, int index)
{
    return list.GetItem(index)->GetRect().center() + QPoint(0, list.ScrollOffset());
}

}  // namespace

TEST(PopupListDlgTest, TallContentGrowsTheWindowUnlessTheDesktopCutsIt)
{
    const QRect grown = P::PlaceWindow(TenRows(10000));
    EXPECT_EQ(grown, QRect(100, 50, 192, 337 + 12));
    // From the anchor at y = 50 to a desktop bottom of 300 there is room for 250 px, less than the
    // 349 px the ten rows ask for.
    const QRect cut = P::PlaceWindow(TenRows(300));
    EXPECT_EQ(cut, QRect(100, 50, 192, 250));
}

TEST(PopupListDlgTest, ShortContentShrinksTheWindowAndWideTextWidensIt)
{
    P::PlacementInput input = TenRows(10000);
    input.contentHeight = 74;
    input.textWidth = 300;
    const QRect r = P::PlaceWindow(input);
    // The window keeps 16 px around short content, 74 + 16 = 90, against the 12 px added when it
    // grows for tall content.
    EXPECT_EQ(r.height(), 74 + 16);
    // Wanted width 180: w = 168, then 300 − 168 more.
    EXPECT_EQ(r.width(), 192 + 300 - 168);
    input.wantedWidth = 0;
    EXPECT_EQ(P::PlaceWindow(input).width(), 300 + 24) << "width 0: as wide as the text needs";
}

TEST(PopupListDlgTest, DropUpPutsTheBottomLeftCornerOnTheAnchor)
{
    P::PlacementInput input = TenRows(10000);
    input.dropUp = true;
    input.anchor = QPoint(100, 500);
    const QRect r = P::PlaceWindow(input);
    EXPECT_EQ(r.left(), 100);
    // Computed from top and height because QRect::bottom() lies one pixel higher. A window 349 px
    // high would start at y = 151.
    EXPECT_EQ(r.top() + r.height(), 500);
}

TEST(PopupListDlgTest, WheelNeverScrollsAboveTheFirstRowNorLeavesSpaceBelowTheLast)
{
    const EdgeRect content{6, 8, 186, 353};
    const EdgeRect client{0, 0, 192, 250};
    int offset = 0;
    // The lowest offset is 250 − 353 = −103, client bottom minus content bottom, so a turn of −120
    // is cut short there.
    offset = P::WheelOffset(offset, -120, content, client);
    EXPECT_EQ(offset, -103) << "stops with the content's bottom on the client's bottom";
    EXPECT_EQ(P::WheelOffset(offset, -120, content, client), -103);
    // The wheel delta is added as pixels: −50 + 120 = 70 is cut to 0, while −103 + 60 = −43 is
    // within the limits and stands.
    EXPECT_EQ(P::WheelOffset(-50, 120, content, client), 0);
    EXPECT_EQ(P::WheelOffset(-103, 60, content, client), -43);
    const EdgeRect shortContent{6, 8, 186, 200};
    EXPECT_EQ(P::WheelOffset(0, -120, shortContent, client), 0) << "content shorter than the window stays put";
}

TEST(PopupListDlgTest, LayoutStacksRowsFromEightWithOnePixelGaps)
{
    P list;
    list.SetItemHeight(32);
    for (int i = 0; i < 3; ++i)
        list.AddItem(QStringLiteral("Row %1").arg(i));
    list.resize(200, 300);
    list.Layout();
    // 6 px stay free on either side, 200 − 2 × 6 = 188. Each row takes 32 px and a 1 px gap, so
    // the third starts at 8 + 2 × 33 = 74.
    EXPECT_EQ(list.GetItem(0)->GetRect(), QRect(6, 8, 188, 32));
    EXPECT_EQ(list.GetItem(2)->GetRect().top(), 8 + 2 * 33);
    EXPECT_EQ(list.ContentRect().bottom, 8 + 3 * 33 - 1 + 8);
    list.Layout();
    EXPECT_EQ(list.ContentRect().bottom, 8 + 3 * 33 - 1 + 16) << "the content keeps growing over layouts";
}

TEST(PopupListDlgTest, PickingAMenuEntryReturnsOkAndSelectsIt)
{
    P list;
    list.SetWidth(180);
    list.SetItemHeight(40);
    list.AddItem(QStringLiteral("Copy"))->SetData(11);
    list.AddItem(QStringLiteral("Delete"))->SetData(12);
    list.SetAnchor(QPoint(20, 20));
    WhileRunning(list, [&list] {
        const QPoint at = RowCentre(list, 1);
        SendMouseMove(&list, at);
        SendClick(&list, at);
    });
    EXPECT_EQ(list.DoModal(), P::IDOK);
    ASSERT_NE(list.GetSelectedItem(), nullptr);
    EXPECT_EQ(list.GetSelectedItem()->GetData(), 12);
    // Still −1, because a pick in the list itself is reported through the selected item; the
    // result data is left for sub items.
    EXPECT_EQ(list.GetResultData(), -1);
}

TEST(PopupListDlgTest, DisabledEntryCannotBePicked)
{
    P list;
    list.AddItem(QStringLiteral("Off"))->SetEnabled(false);
    // The click must have no effect, so the list is still open afterwards and the helper cancels
    // it.
    WhileRunning(list, [&list] { SendClick(&list, RowCentre(list, 0)); });
    EXPECT_EQ(list.DoModal(), P::IDCANCEL);
    EXPECT_EQ(list.GetSelectedItem(), nullptr);
}

TEST(PopupListDlgTest, PickingASubItemCancelsTheTopListAndLeavesItsData)
{
    P list;
    list.SetWidth(180);
    list.AddItem(QStringLiteral("Plain"))->SetData(1);
    CPopupListItem* more = list.AddItem(QStringLiteral("More"));
    more->AddSubItem(QStringLiteral("First"), 21);
    more->AddSubItem(QStringLiteral("Second"), 22);
    list.SetAnchor(QPoint(10, 10));
    bool subMenuOpened = false;
    WhileRunning(list, [&] {
        SendMouseMove(&list, RowCentre(list, 1));
        P* sub = list.SubMenu();
        ASSERT_NE(sub, nullptr);
        subMenuOpened = sub->isVisible();
        // The sub menu overlaps the list's right edge by 8 px; the + 1 is there because right() is
        // the last pixel inside. Its top lies 8 px above the row, and since its own first row
        // starts at 8, the two rows line up.
        EXPECT_EQ(sub->pos(),
                  QPoint(list.geometry().right() + 1 - 8,
                         list.mapToGlobal(QPoint(0, list.GetItem(1)->GetRect().top())).y() - 8));
        const QPoint at = RowCentre(*sub, 1);
        SendMouseMove(sub, at);
        SendClick(sub, at);
    });
    EXPECT_EQ(list.DoModal(), P::IDCANCEL);
    EXPECT_TRUE(subMenuOpened);
    EXPECT_EQ(list.GetSelectedItem(), nullptr);
    // The return value alone cannot tell a sub item pick from a dismissed list; the item's data,
    // 22, does.
    EXPECT_EQ(list.GetResultData(), 22);
}

TEST(PopupListDlgTest, HoveringAnotherEntryClosesTheSubMenu)
{
    P list;
    list.AddItem(QStringLiteral("Plain"));
    list.AddItem(QStringLiteral("More"))->AddSubItem(QStringLiteral("Sub"), 5);
    WhileRunning(list, [&list] {
        SendMouseMove(&list, RowCentre(list, 1));
        EXPECT_NE(list.SubMenu(), nullptr);
        // Merely moving onto the plain row must drop the sub menu, with no click needed.
        SendMouseMove(&list, RowCentre(list, 0));
        EXPECT_EQ(list.SubMenu(), nullptr);
    });
    list.DoModal();
}

TEST(PopupListDlgTest, ClickOutsideASubMenuAndItsParentClosesBoth)
{
    P list;
    list.AddItem(QStringLiteral("More"))->AddSubItem(QStringLiteral("Sub"), 5);
    list.SetAnchor(QPoint(10, 10));
    bool subHidden = false;
    WhileRunning(list, [&] {
        SendMouseMove(&list, RowCentre(list, 0));
        P* sub = list.SubMenu();
        ASSERT_NE(sub, nullptr);
        // The press is sent to the sub menu and so needs its coordinates, but the point lies
        // outside both windows.
        const QPoint farAway = sub->mapFromGlobal(QPoint(5000, 5000));
        SendMousePress(sub, farAway);
        subHidden = !sub->isVisible();
        EXPECT_FALSE(list.isVisible());
    });
    EXPECT_EQ(list.DoModal(), P::IDCANCEL);
    EXPECT_TRUE(subHidden);
    EXPECT_EQ(list.GetResultData(), -1);
}

TEST(PopupListDlgTest, RowsAndShadowAreDrawnOverATranslucentGround)
{
    P list;
    list.AddItem(QStringLiteral("Entry"));
    list.resize(160, 60);
    list.Layout();
    const QImage image = list.grab().toImage();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "nothing beneath the list is copied";
    // x = 3 is inside the 6 px strip left of the rows.
    EXPECT_GT(qAlpha(image.pixel(3, 30)), 0) << "the shadow margin";
    EXPECT_EQ(image.pixelColor(list.GetItem(0)->GetRect().right() - 2, 10), QColor(Qt::white));
}

TEST(PopupListItemTest, DrawUsesHoverThenSelectedThenNormalAndMovesWithTheOffset)
{
    CPopupListItem item;
    item.SetRect(QRect(0, 0, 40, 10));
    // Colours are given as 0xBBGGRR in the order normal, hover, selected, so 0x0000FF is the red
    // expected for the normal state and 0xFF0000 the blue for the selected one.
    item.SetBkColors(0x0000FF, 0x00FF00, 0xFF0000);
    auto colourAt = [&item](int dy, const QPoint& point) {
        QImage canvas(40, 40, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        item.Draw(painter, dy);
        painter.end();
        return canvas.pixelColor(point);
    };
    EXPECT_EQ(colourAt(0, QPoint(2, 2)), QColor(255, 0, 0));
    item.SetSelected(true);
    EXPECT_EQ(colourAt(0, QPoint(2, 2)), QColor(0, 0, 255));
    // The item stays selected, so the green that follows shows that hover outranks selection.
    item.SetHover(true);
    EXPECT_EQ(colourAt(0, QPoint(2, 2)), QColor(0, 255, 0));
    // An offset of 20 moves the 10 px high row to y = 20 to 29, leaving (2, 2) black and colouring
    // (2, 22).
    EXPECT_EQ(colourAt(20, QPoint(2, 2)), QColor(Qt::black));
    EXPECT_EQ(colourAt(20, QPoint(2, 22)), QColor(0, 255, 0));
    // The 8 px box is centred in height, (32 − 8) / 2 = 12, and ends 14 px before the row's right
    // edge: 100 − 14 − 8 = 78.
    EXPECT_EQ(CPopupListItem::ChevronBox(QRect(0, 0, 100, 32)), QRect(78, 12, 8, 8));
}
