// Colour picker: palette colours, cell rectangles, keyboard moves, placement and choosing.
#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include "uikit/ColorPickerPopup.h"

namespace {

// Row height handed to the static layout functions for the transparent and the more-colours rows.
constexpr int kRow = 18;

// Cells 1 to 91 run down the columns, seven to a column: cell 4 is the fourth of column 0, and
// cell 85 is the top of column 12, since (85 - 1) / 7 = 12.
TEST(ColorPickerPopupTest, PaletteFollowsHueLuminanceSaturationColumns)
{
    EXPECT_EQ(CColorPickerPopup::PaletteColour(1), 0xBFBFFFu);  // RGB(255,191,191)
    EXPECT_EQ(CColorPickerPopup::PaletteColour(4), 0x0000FFu);  // RGB(255,0,0)
    EXPECT_EQ(CColorPickerPopup::PaletteColour(85), 0xFFFFFFu);  // grey column, top
    EXPECT_EQ(CColorPickerPopup::PaletteColour(91), 0x000000u);  // grey column, bottom
    EXPECT_EQ(CColorPickerPopup::PaletteColour(88), 0x808080u);  // luminance 120 of 240
}

TEST(ColorPickerPopupTest, OpensWithTheMatchingCellHighlighted)
{
    EXPECT_EQ(CColorPickerPopup::InitialHotCell(0x0000FF, false, true), 4);
    // A colour that is not in the palette opens on the more-colours cell.
    EXPECT_EQ(CColorPickerPopup::InitialHotCell(0x123456, false, true), CColorPickerPopup::kMoreColoursCell);
    EXPECT_EQ(CColorPickerPopup::InitialHotCell(0, false, false), 91);  // black
    EXPECT_EQ(CColorPickerPopup::InitialHotCell(0x0000FF, true, true), CColorPickerPopup::kTransparentCell);
    // The transparent flag counts only when the transparent row is there; without it the colour
    // decides, which gives cell 4 again.
    EXPECT_EQ(CColorPickerPopup::InitialHotCell(0x0000FF, true, false), 4);
}

TEST(ColorPickerPopupTest, CellRectanglesUseAnEighteenPixelPitch)
{
    const QRect client(QPoint(0, 0), CColorPickerPopup::ClientSize(kRow, true));
    // Four pixels more than the palette and the two rows: the margins above and below the palette.
    EXPECT_EQ(client.size(), QSize(234, 126 + 2 * kRow + 4));
    // Cell 9 is column 1, row 1; the palette starts below the transparent row (t = r + 2).
    EXPECT_EQ(CColorPickerPopup::HitRect(9, client, kRow, true), QRect(20, 20 + 18, 18, 18));
    // A swatch is its cell shrunk by 3 pixels on each side: 20 + 3 = 23, 38 + 3 = 41 and 18 - 6 =
    // 12.
    EXPECT_EQ(CColorPickerPopup::SwatchRect(9, client, kRow, true), QRect(23, 41, 12, 12));
    // Without the transparent row the palette moves up by one row, from 20 to 2.
    EXPECT_EQ(CColorPickerPopup::HitRect(1, client, kRow, false), QRect(2, 2, 18, 18));
    EXPECT_EQ(CColorPickerPopup::HitRect(0, client, kRow, true), QRect(2, 2, 230, 18));
    // The swatch of a full-width row lines up with those of the last palette column: 2 + 12 * 18 +
    // 3 = 221.
    EXPECT_EQ(CColorPickerPopup::SwatchRect(0, client, kRow, true), QRect(221, 5, 12, 12));
    const int bottom = client.height();
    // The more-colours row is placed from the bottom edge: with a height of 166 it starts at 166 -
    // 2 - 18 = 146.
    EXPECT_EQ(CColorPickerPopup::HitRect(92, client, kRow, true), QRect(2, bottom - 2 - kRow, 230, kRow));
    EXPECT_EQ(CColorPickerPopup::SwatchRect(92, client, kRow, true), QRect(221, bottom - 2 - 15, 12, 12));
}

// One key press: the cell it starts from, whether the transparent row (cell 0) exists, and the
// cell it must lead to.
struct MoveCase {
    int from;
    int key;
    bool transparentRow;
    int to;
};

class ColorPickerMoveTest : public testing::TestWithParam<MoveCase> {};

TEST_P(ColorPickerMoveTest, ArrowKeysMoveTheHotCell)
{
    const MoveCase& c = GetParam();
    EXPECT_EQ(CColorPickerPopup::MoveHotCell(c.from, c.key, c.transparentRow), c.to)
        << "from " << c.from << " key " << c.key;
}

// Left and Right step a whole column, that is 7 cells, and wrap into the neighbouring row: 2 is
// row 1 of column 0, so Left gives 85, row 0 of column 12. Past the first and last palette cells
// they go through cells 0 and 92 and round again, skipping 0 when there is no transparent row. Up
// and Down move by one cell and do not wrap: 8 tops column 1, so Up leads to 0, or stays at 8
// without that row, and Down stays at 92.
INSTANTIATE_TEST_SUITE_P(Cases, ColorPickerMoveTest,
                         testing::Values(MoveCase{0, Qt::Key_Left, true, 92}, MoveCase{92, Qt::Key_Left, true, 91},
                                         MoveCase{1, Qt::Key_Left, true, 0}, MoveCase{1, Qt::Key_Left, false, 92},
                                         MoveCase{15, Qt::Key_Left, true, 8}, MoveCase{2, Qt::Key_Left, true, 85},
                                         MoveCase{7, Qt::Key_Left, true, 90}, MoveCase{0, Qt::Key_Right, true, 1},
                                         MoveCase{92, Qt::Key_Right, true, 0}, MoveCase{92, Qt::Key_Right, false, 1},
                                         MoveCase{91, Qt::Key_Right, true, 92}, MoveCase{85, Qt::Key_Right, true, 2},
                                         MoveCase{90, Qt::Key_Right, true, 7}, MoveCase{8, Qt::Key_Right, true, 15},
                                         MoveCase{92, Qt::Key_Up, true, 91}, MoveCase{10, Qt::Key_Up, true, 9},
                                         MoveCase{8, Qt::Key_Up, true, 0}, MoveCase{8, Qt::Key_Up, false, 8},
                                         MoveCase{0, Qt::Key_Up, true, 0}, MoveCase{0, Qt::Key_Down, true, 1},
                                         MoveCase{14, Qt::Key_Down, true, 92}, MoveCase{9, Qt::Key_Down, true, 10},
                                         MoveCase{92, Qt::Key_Down, true, 92}));

TEST(ColorPickerPopupTest, MoreColoursRowLeavesThePaletteAlone)
{
    for (const bool transparent : {false, true}) {
        const QRect client(QPoint(0, 0), CColorPickerPopup::ClientSize(kRow, transparent));
        const QRect more = CColorPickerPopup::HitRect(CColorPickerPopup::kMoreColoursCell, client, kRow, transparent);
        // Touching edges do not count as intersecting. With the transparent row the palette ends
        // at 20 + 7 * 18 = 146, exactly where the more-colours row begins.
        for (int cell = 1; cell <= 91; ++cell)
            EXPECT_FALSE(CColorPickerPopup::HitRect(cell, client, kRow, transparent).intersects(more))
                << cell << (transparent ? " with" : " without") << " the transparent row";
    }
}

TEST(ColorPickerPopupTest, StaysOnTheDesktop)
{
    const QRect desktop(0, 0, 1000, 800);
    const QSize size(244, 172);
    // Room below: under the anchor.
    EXPECT_EQ(CColorPickerPopup::PlaceOnDesktop(size, QRect(100, 100, 40, 20), desktop).topLeft(), QPoint(100, 120));
    // Near the bottom edge: above the anchor.
    const QRect low = CColorPickerPopup::PlaceOnDesktop(size, QRect(100, 760, 40, 20), desktop);
    // Below the anchor it would reach 760 + 20 + 172 = 952, past the desktop's 800. Top plus
    // height is used because QRect::bottom() is one less than the edge.
    EXPECT_EQ(low.top() + low.height(), 760);
    // Near the right edge: left of the anchor and up by its height.
    const QRect right = CColorPickerPopup::PlaceOnDesktop(size, QRect(900, 100, 40, 20), desktop);
    EXPECT_EQ(right.left() + right.width(), 900);
    // Level with the anchor's top: the usual place below it, 120, less the anchor's height of 20.
    EXPECT_EQ(right.top(), 100);
}

class ColorPickerWidgetTest : public testing::Test {
protected:
    void SetUp() override { m_owner.setGeometry(100, 100, 400, 300); }

    // Runs the picker, doing `action` with it once it is shown.
    int RunPicker(CColorPickerPopup& picker, std::function<void()> action)
    {
        // DoModal does not return until the picker closes, so the action is queued first and runs
        // inside the modal loop. The action must therefore end the picker itself, by a choice,
        // Escape or an outside click, or the test hangs. Its captures by reference stay valid
        // because it runs before this call returns.
        QTimer::singleShot(0, std::move(action));
        return picker.DoModal();
    }

    QWidget m_owner;
};

// sendEvent delivers the key before it returns, so the hot cell can be checked on the very next
// line.
void SendKey(QWidget& widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

// The point may lie outside the widget; the global position is worked out from it, so both stay
// consistent.
void SendPress(QWidget& widget, const QPoint& local, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(widget.mapToGlobal(local)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

TEST_F(ColorPickerWidgetTest, KeyboardPicksACell)
{
    CColorPickerPopup picker(&m_owner, QRect(150, 150, 40, 20), true);
    picker.SetColor(0x0000FF);
    const int result = RunPicker(picker, [&] {
        EXPECT_EQ(picker.HotCell(), 4);
        SendKey(picker, Qt::Key_Right);  // 11
        SendKey(picker, Qt::Key_Down);  // 12
        SendKey(picker, Qt::Key_Space);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(picker.GetColor(), CColorPickerPopup::PaletteColour(12));
    EXPECT_FALSE(picker.IsTransparent());
}

TEST_F(ColorPickerWidgetTest, TransparentCellGivesWhiteAndTheFlag)
{
    CColorPickerPopup picker(&m_owner, QRect(150, 150, 40, 20), true);
    picker.SetColor(0x0000FF);
    const int result = RunPicker(picker, [&] {
        // Cell 4 is the starting point, so it takes four steps: 3, 2, 1, 0.
        SendKey(picker, Qt::Key_Up);
        SendKey(picker, Qt::Key_Up);
        SendKey(picker, Qt::Key_Up);
        SendKey(picker, Qt::Key_Up);  // from the top of column 0 to the transparent row
        EXPECT_EQ(picker.HotCell(), 0);
        SendKey(picker, Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Choosing transparent replaces the red set before with white; the flag alone tells it from a
    // picked white.
    EXPECT_EQ(picker.GetColor(), 0xFFFFFFu);
    EXPECT_TRUE(picker.IsTransparent());
}

TEST_F(ColorPickerWidgetTest, OutsideClickCancelsAndReportsWhere)
{
    CColorPickerPopup picker(&m_owner, QRect(150, 150, 40, 20), false);
    // Starts at a point that cannot match the click, so a signal that never comes fails the
    // comparison.
    QPoint reported(-1, -1);
    QObject::connect(&picker, &CColorPickerPopup::closedByOutsideClick,
                     [&reported](int x, int y) { reported = QPoint(x, y); });
    QPoint clicked;
    const int result = RunPicker(picker, [&] {
        const QPoint outside(picker.width() + 30, 5);
        // Taken before the press, because the press closes the picker.
        clicked = picker.mapToGlobal(outside);
        SendPress(picker, outside);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(reported, clicked);
}

TEST_F(ColorPickerWidgetTest, MouseMovesTheHighlightAndClickPicks)
{
    CColorPickerPopup picker(&m_owner, QRect(150, 150, 40, 20), false);
    const int result = RunPicker(picker, [&] {
        // The middle of column 4, row 1, which is cell 4 * 7 + 1 + 1 = 30. There is no transparent
        // row, so the palette starts 2 pixels from the top of the client area.
        const QPoint inCell30 = picker.ClientRect().topLeft() + QPoint(2 + 18 * 4 + 9, 2 + 18 * 1 + 9);
        QMouseEvent move(QEvent::MouseMove, QPointF(inCell30), QPointF(picker.mapToGlobal(inCell30)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&picker, &move);
        // Moving without a button pressed is enough to change the hot cell; the press then picks
        // it.
        EXPECT_EQ(picker.HotCell(), 30);
        SendPress(picker, inCell30);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(picker.GetColor(), CColorPickerPopup::PaletteColour(30));
}

TEST_F(ColorPickerWidgetTest, MoreColoursOpensTheColourDialog)
{
    CColorPickerPopup picker(&m_owner, QRect(150, 150, 40, 20), true);
    picker.SetColor(0x123456);
    picker.SetTransparent(false);
    const int result = RunPicker(picker, [&] {
        EXPECT_EQ(picker.HotCell(), CColorPickerPopup::kMoreColoursCell);
        // Has to be queued before Space is sent: the colour dialog is modal and runs its own loop
        // inside that key press, where this timer finds it and accepts it.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->setCurrentColor(QColor(10, 20, 30));
            dialog->accept();
        });
        SendKey(picker, Qt::Key_Space);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Red 10, green 20 and blue 30 are 0A, 14 and 1E, stored with blue in the high byte.
    EXPECT_EQ(picker.GetColor(), 0x1E140Au);
}

TEST_F(ColorPickerWidgetTest, PaintsTheHotCellAndThePalette)
{
    CColorPickerPopup picker(&m_owner, QRect(150, 150, 40, 20), true);
    picker.SetColor(0x0000FF);
    RunPicker(picker, [&] {
        const QImage image = picker.grab().toImage();
        const QRect client = picker.ClientRect();
        const QRect hot = CColorPickerPopup::HitRect(4, client, picker.RowHeight(), true);
        // One pixel in from the cell's corner is still in the 3-pixel margin around the swatch, so
        // the highlight shows there, while the swatch's centre keeps the palette colour.
        EXPECT_EQ(image.pixel(hot.topLeft() + QPoint(1, 1)), qRgb(159, 170, 242));
        EXPECT_EQ(image.pixel(CColorPickerPopup::SwatchRect(4, client, picker.RowHeight(), true).center()),
                  qRgb(255, 0, 0));
        // Only the painting matters here; Escape ends the modal loop.
        SendKey(picker, Qt::Key_Escape);
    });
}

}  // namespace
