/*
 * Pins down the numbers an element group must produce when it lays out, hit-tests, moves and
 * paints its elements. Each test builds its own group from elements of known size, so every
 * expected rectangle can be worked out by hand from the sizes and the spacing. Positions exist
 * only after Layout() or SetPosition(), so those run before any rectangle is checked. Where a test
 * sets no spacing, the expected values rest on a gap of 16.
 */
#include "uikit/UiElementGroup.h"

#include "uikit/UiButton.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// An element of a fixed measured size, so that layout can be checked without fonts or icons.
class SizedElement : public CUiButton {
public:
    SizedElement(int cx, int cy, int id = -1) : m_cx(cx), m_cy(cy) { Init({}, {}, QRect(), nullptr, nullptr, {}, id); }
    void Measure(int* cx, int* cy, int) override
    {
        *cx = m_cx;
        *cy = m_cy;
    }
    // Draws nothing and only counts, so a test can tell whether the group passed the paint call
    // on.
    void Paint(QPainter&) override { ++paints; }
    int paints = 0;

private:
    int m_cx, m_cy;
};

SizedElement* Sized(int cx, int cy, int id = -1)
{
    return new SizedElement(cx, cy, id);
}

// A plain CUiButton rather than a SizedElement, so the separator's size comes from the button's
// own measuring.
CUiButton* Separator()
{
    auto* separator = new CUiButton();
    separator->SetSeparator(1);
    return separator;
}

TEST(UiElementGroupLayout, RowPlacesElementsSpacingApart)
{
    CUiElementGroup group(nullptr, CUiElementGroup::kRow);
    group.Add(Sized(50, 30));
    group.Add(Sized(30, 30));
    group.SetPosition(QPoint(10, 5), 1);
    EXPECT_EQ(group.GetAt(0)->GetRect(), QRect(10, 5, 50, 30));
    // The first element ends at 10 + 50 = 60 and the gap of 16 gives 76. The group spans 50 + 16 +
    // 30 = 96.
    EXPECT_EQ(group.GetAt(1)->GetRect(), QRect(76, 5, 30, 30));
    EXPECT_EQ(group.GetRect(), QRect(10, 5, 96, 30));
}

TEST(UiElementGroupLayout, ColumnStacksElements)
{
    CUiElementGroup group(nullptr, CUiElementGroup::kColumn);
    group.SetSpacing(4);
    group.Add(Sized(50, 30));
    group.Add(Sized(60, 30));
    group.Layout();
    EXPECT_EQ(group.GetAt(1)->GetRect(), QRect(0, 34, 60, 30));
}

TEST(UiElementGroupLayout, LowerElementIsCentredOnTheTallerOneBefore)
{
    CUiElementGroup group(nullptr, CUiElementGroup::kRow);
    group.Add(Sized(40, 40));
    group.Add(Sized(40, 20));
    group.Layout();
    // (40 - 20) / 2 = 10.
    EXPECT_EQ(group.GetAt(1)->GetRect().top(), 10);
}

TEST(UiElementGroupLayout, WrapsToANewRowAtTheMaximumWidth)
{
    CUiElementGroup group(nullptr, CUiElementGroup::kRow);
    group.SetMaxWidth(100);
    for (int i = 0; i < 4; ++i)
        group.Add(Sized(40, 30));
    // The second element ends at 56 + 40 = 96, within 100. A third beside it would start at 112,
    // so it goes back to x 0 at 30 + 16 = 46.
    group.Layout();
    EXPECT_EQ(group.GetAt(1)->GetRect(), QRect(56, 0, 40, 30));
    EXPECT_EQ(group.GetAt(2)->GetRect(), QRect(0, 46, 40, 30));  // one element height + 16 lower
    EXPECT_EQ(group.GetAt(3)->GetRect(), QRect(56, 46, 40, 30));  // the new row goes on
}

TEST(UiElementGroupLayout, SeparatorIsCentredOnThePreviousElement)
{
    CUiElementGroup group(nullptr, CUiElementGroup::kRow);
    group.Add(Sized(40, 40));
    group.Add(Separator());
    group.Add(Sized(40, 40));
    group.Layout();
    // The separator takes a gap on both sides: 40 + 16 = 56, then 56 + 4 + 16 = 76. Its top is (40
    // - 24) / 2 = 8.
    EXPECT_EQ(group.GetAt(1)->GetRect(), QRect(56, 8, 4, 24));
    EXPECT_EQ(group.GetAt(2)->GetRect().left(), 76);
}

TEST(UiElementGroupLayout, FixedItemSizeIsAMinimum)
{
    CUiElementGroup group(nullptr, CUiElementGroup::kRow);
    group.SetFixedItemSize(48, 20);
    group.Add(Sized(30, 30));
    group.Add(Sized(60, 10));
    group.Layout();
    // The larger value wins for each dimension separately: 48 over 30 but 30 over 20 here, then 60
    // over 48 and 20 over 10.
    EXPECT_EQ(group.GetAt(0)->GetRect().size(), QSize(48, 30));
    EXPECT_EQ(group.GetAt(1)->GetRect().size(), QSize(60, 20));
}

TEST(UiElementGroup, SetRectCentresElementsVertically)
{
    CUiElementGroup group(nullptr, CUiElementGroup::kRow);
    group.Add(Sized(20, 10));
    group.Add(Sized(20, 21));
    group.Layout();
    group.SetRect(QRect(0, 0, 100, 42), 1);
    EXPECT_EQ(group.GetAt(0)->GetRect().top(), 16);
    // The odd height fixes the rounding: 42 / 2 - 21 / 2 is 21 - 10 = 11 in integers, while (42 -
    // 21) / 2 would give 10.
    EXPECT_EQ(group.GetAt(1)->GetRect().top(), 11);
    EXPECT_EQ(group.GetRect(), QRect(0, 0, 100, 42));
}

TEST(UiElementGroup, HitTestExcludesRightAndBottomEdgesAndIncludesHiddenElements)
{
    CUiElementGroup group(nullptr, CUiElementGroup::kRow);
    group.Add(Sized(40, 30, 7));
    group.Add(Sized(40, 30, 8));
    group.Layout();
    group.GetAt(1)->SetVisible(0);
    EXPECT_EQ(group.HitTest(QPoint(0, 0)), group.GetAt(0));
    EXPECT_EQ(group.HitTest(QPoint(39, 29)), group.GetAt(0));
    // The first element covers x 0 to 39, so 40 already lies in the gap before the second one at
    // 56.
    EXPECT_EQ(group.HitTest(QPoint(40, 10)), nullptr);  // the right edge
    EXPECT_EQ(group.HitTest(QPoint(10, 30)), nullptr);  // the bottom edge
    EXPECT_EQ(group.HitTest(QPoint(60, 10)), group.GetAt(1));
    EXPECT_EQ(group.FindById(8), group.GetAt(1));
    EXPECT_EQ(group.FindById(9), nullptr);
    EXPECT_EQ(group.GetAt(2), nullptr);
    EXPECT_EQ(group.GetAt(-1), nullptr);
}

TEST(UiElementGroup, OffsetAndInflateMoveEverything)
{
    CUiElementGroup group(nullptr, CUiElementGroup::kRow);
    group.Add(Sized(40, 30));
    group.Layout();
    group.Offset(5, 7);
    EXPECT_EQ(group.GetAt(0)->GetRect(), QRect(5, 7, 40, 30));
    EXPECT_EQ(group.GetRect(), QRect(5, 7, 40, 30));
    group.Inflate(2, 3);
    // Each side moves outwards: 5 - 2 = 3 and 7 - 3 = 4, with the size growing by twice the
    // amounts to 44 x 36.
    EXPECT_EQ(group.GetAt(0)->GetRect(), QRect(3, 4, 44, 36));
    group.Layout();  // the origin moved by both calls
    // Inflate adds to the origin although the rectangles grew up and left: 5 + 2 = 7 and 7 + 3 =
    // 10.
    EXPECT_EQ(group.GetAt(0)->GetRect().topLeft(), QPoint(7, 10));
}

TEST(UiElementGroup, RemoveTakesOutWithoutDeleting)
{
    CUiElementGroup group(nullptr, CUiElementGroup::kRow);
    SizedElement* kept = Sized(10, 10);
    group.Add(kept);
    group.Remove(kept);
    EXPECT_EQ(group.GetCount(), 0);
    // Once removed, the element belongs to the test again, which has to free it.
    delete kept;
}

TEST(UiElementGroup, PaintsOnlyShownElementsInsideTheClip)
{
    CUiElementGroup group(nullptr, CUiElementGroup::kRow);
    SizedElement* first = Sized(40, 30);
    SizedElement* second = Sized(40, 30);
    SizedElement* hidden = Sized(40, 30);
    group.Add(first);
    group.Add(second);
    group.Add(hidden);
    group.Layout();
    hidden->SetVisible(0);
    QImage canvas(200, 40, QImage::Format_RGB32);
    QPainter painter(&canvas);
    group.Paint(painter);
    EXPECT_EQ(first->paints, 1);
    EXPECT_EQ(second->paints, 1);
    EXPECT_EQ(hidden->paints, 0);
    // The clip spans x 60 to 69, inside the second element (56 to 95) and clear of the first (0 to
    // 39), so only the second count rises.
    painter.setClipRect(QRect(60, 0, 10, 10));
    group.Paint(painter);
    EXPECT_EQ(first->paints, 1);
    EXPECT_EQ(second->paints, 2);
    group.SetVisible(0);
    group.Paint(painter);
    EXPECT_EQ(second->paints, 2);
}

}  // namespace
