// Combo box: colours by state, chevron, drop-down width, selection notices, typed values,
// rows that cannot be chosen, and translucent painting.
#include <QAbstractItemView>
#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "uikit/MyComboBox.h"

namespace {

// sendEvent delivers the event before it returns, so the hover state can be checked at once and no
// real pointer is needed.
void Hover(QWidget& widget)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&widget, &enter);
}

void Leave(QWidget& widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

struct ColourCase {
    bool enabled, hovered, dropped, listStyle, editFocused;
    ColorRef outline, text, field;
};

class ComboColourTest : public testing::TestWithParam<ColourCase> {};

// ChooseColours takes the whole state as arguments, so no widget is needed; the last argument,
// hover over the button, stays false here.
TEST_P(ComboColourTest, ChoosesOutlineTextAndField)
{
    const ColourCase& c = GetParam();
    const CMyComboBox::Colours colours =
        CMyComboBox::ChooseColours(c.enabled, c.hovered, c.dropped, c.listStyle, c.editFocused, false);
    EXPECT_EQ(colours.outline, c.outline);
    EXPECT_EQ(colours.text, c.text);
    EXPECT_EQ(colours.field, c.field);
}

// The rows fix the precedence. Disabled beats hover. A dropped box, a hovered list-style box and a
// hovered box whose edit has the focus share the outline 0xD5D5D5. Only a hovered edit-style box
// without focus gets the dark 0x171717. At rest the outline equals the field colour, so it does
// not show.
INSTANTIATE_TEST_SUITE_P(Cases, ComboColourTest,
                         testing::Values(ColourCase{false, true, false, true, false, 0xBFBFBF, 0x6D6D7D, 0xCCCCCC},
                                         ColourCase{true, true, false, true, false, 0xD5D5D5, 0x000000, 0xEEEEEE},
                                         ColourCase{true, false, true, false, false, 0xD5D5D5, 0x000000, 0xEEEEEE},
                                         ColourCase{true, true, false, false, true, 0xD5D5D5, 0x000000, 0xEEEEEE},
                                         ColourCase{true, true, false, false, false, 0x171717, 0x000000, 0xEEEEEE},
                                         ColourCase{true, false, false, true, false, 0xEEEEEE, 0x000000, 0xEEEEEE}));

// Three conditions must hold together: the box is hovered, it is edit style, and the pointer is
// over the button. The second case breaks the style and the third the box hover.
TEST(MyComboBoxTest, ButtonFrameOnlyForEditStyleWithButtonHover)
{
    EXPECT_TRUE(CMyComboBox::ChooseColours(true, true, false, false, false, true).buttonFrame);
    EXPECT_FALSE(CMyComboBox::ChooseColours(true, true, false, true, false, true).buttonFrame);
    EXPECT_FALSE(CMyComboBox::ChooseColours(true, false, false, false, false, true).buttonFrame);
}

TEST(MyComboBoxTest, ChevronIsASymmetricVee)
{
    // Button 20 × 30 at x 100: dx = 5, dy = 12; from (106, 13) down to x 109, then up to x 114.
    const QVector<QPoint> pixels = CMyComboBox::ChevronPixels(QRect(100, 0, 20, 30));
    ASSERT_EQ(pixels.size(), 9);
    EXPECT_EQ(pixels.first(), QPoint(106, 13));
    // There is one pixel per column, so index 4 is the tip: 106 + 4 = 110, and four rows below 13
    // is 17.
    EXPECT_EQ(pixels[4], QPoint(110, 17));
    EXPECT_EQ(pixels.last(), QPoint(114, 13));
    // A button 4 pixels wide cannot hold the nine columns, so the result is empty; callers must
    // not index into it blindly.
    EXPECT_TRUE(CMyComboBox::ChevronPixels(QRect(0, 0, 4, 30)).isEmpty());
}

TEST(MyComboBoxTest, DroppedListIsTheWidestItemPlusTwentyFive)
{
    const QFontMetrics metrics(QApplication::font());
    const QString longest = QStringLiteral("A much longer item text");
    EXPECT_EQ(CMyComboBox::DroppedWidth({QStringLiteral("8"), longest}, metrics),
              metrics.horizontalAdvance(longest) + 25);
    // With no items there is nothing to measure, yet the width is 35 rather than the bare
    // surcharge of 25.
    EXPECT_EQ(CMyComboBox::DroppedWidth({}, metrics), 35);
}

TEST(MyComboBoxTest, ChoosingAnItemPostsOneNoticeWithTheControlId)
{
    CMyComboBox combo;
    combo.SetControlId(1234);
    combo.addItems({QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12")});
    QList<int> notices;
    QObject::connect(&combo, &CMyComboBox::selectionChanged, [&notices](int id) { notices << id; });
    combo.OnSelectionChange(2);
    EXPECT_TRUE(notices.isEmpty());  // posted, not sent
    // The queued notice is delivered here; an owner hears of a choice only once its event loop
    // runs.
    QApplication::processEvents();
    EXPECT_EQ(notices, QList<int>{1234});
    EXPECT_EQ(combo.CurrentText(), QStringLiteral("12"));
    // An index of -1 means no selection and empties the text.
    combo.OnSelectionChange(-1);
    EXPECT_TRUE(combo.CurrentText().isEmpty());
    EXPECT_EQ(combo.SetCurSel(1), 1);
    // Three items give the indexes 0 to 2, so 9 is refused with -1, while a valid index is
    // returned as is.
    EXPECT_EQ(combo.SetCurSel(9), -1);
}

TEST(MyComboBoxTest, KeyboardSelectionChangeNotifies)
{
    QWidget window;
    auto* combo = new CMyComboBox(&window);
    combo->SetControlId(7);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    int notices = 0;
    QObject::connect(combo, &CMyComboBox::selectionChanged, [&notices](int) { ++notices; });
    // Filling an empty combo box makes Qt select row 0, so one Down press lands on row 1.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(combo, &down);
    QApplication::processEvents();
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(notices, 1);
}

TEST(MyComboBoxTest, TypedValueJoinsTheListOnceOnFocusLoss)
{
    QWidget window;
    auto* combo = new CMyComboBox(&window);
    combo->setEditable(true);
    combo->addItems({QStringLiteral("Arial"), QStringLiteral("Courier")});
    combo->lineEdit()->setText(QStringLiteral("Tahoma"));
    // The typed value is taken over on focus loss, so the event is sent directly instead of moving
    // the real focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(combo, &out);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->CurrentText(), QStringLiteral("Tahoma"));
    // Tahoma is in the list by now, so a second focus loss must not add it again.
    QApplication::sendEvent(combo, &out);
    EXPECT_EQ(combo->count(), 3);
    combo->lineEdit()->setText(QStringLiteral("cour"));  // an item begins with it, ignoring case
    QApplication::sendEvent(combo, &out);
    EXPECT_EQ(combo->count(), 3);
}

TEST(MyComboBoxTest, RowsWithNegativeDataOrTheDeleteMarkCannotBeClicked)
{
    CMyComboBox combo;
    combo.addItem(QStringLiteral("Normal"), 5);
    combo.addItem(QStringLiteral("Blocked"), -1);
    combo.addItem(QStringLiteral("No data"));
    // Only the negative data blocks a row; a row without data stays clickable. The delete mark
    // then blocks even row 0, whose data is 5.
    EXPECT_TRUE(combo.IsRowClickable(0));
    EXPECT_FALSE(combo.IsRowClickable(1));
    EXPECT_TRUE(combo.IsRowClickable(2));
    combo.SetDeleteMark(true);
    EXPECT_FALSE(combo.IsRowClickable(0));
}

TEST(MyComboBoxTest, ClickOnABlockedRowIsSwallowedAndTheListStaysOpen)
{
    QWidget window;
    window.resize(300, 200);
    auto* combo = new CMyComboBox(&window);
    combo->resize(150, 34);
    combo->addItem(QStringLiteral("Normal"), 5);
    combo->addItem(QStringLiteral("Blocked"), -1);
    window.show();
    // The list has to be open and laid out before visualRect can give the row's real place.
    combo->showPopup();
    QApplication::processEvents();
    ASSERT_TRUE(combo->IsDroppedDown());
    QAbstractItemView* list = combo->view();
    EXPECT_GE(list->minimumWidth(), 25);
    const QPoint blocked = list->visualRect(combo->model()->index(1, 0)).center();
    EXPECT_EQ(list->visualRect(combo->model()->index(1, 0)).height(), CMyComboBox::kRowHeight);
    // Both halves of the click go to the viewport, where item views receive their mouse events.
    // The release matters most, because that is when a QComboBox normally takes the row and closes
    // its list.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, QPointF(blocked), QPointF(list->viewport()->mapToGlobal(blocked)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &click);
    }
    QApplication::processEvents();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->hidePopup();
}

TEST(MyComboBoxTest, HoverDarkensTheOutlineAndLeavingResetsIt)
{
    QWidget window;
    auto* combo = new CMyComboBox(&window);
    // Edit style is needed here: a hovered list-style box would get the lighter 0xD5D5D5 outline
    // instead.
    combo->setEditable(true);
    combo->resize(150, 34);
    const QPoint onOutline(75, 1);
    const QRgb before = combo->grab().toImage().pixel(onOutline);
    Hover(*combo);
    EXPECT_TRUE(combo->IsHovered());
    EXPECT_EQ(combo->grab().toImage().pixel(onOutline), qRgb(0x17, 0x17, 0x17));
    Leave(*combo);
    EXPECT_FALSE(combo->IsHovered());
    EXPECT_EQ(combo->grab().toImage().pixel(onOutline), before);
}

TEST(MyComboBoxTest, ListStylePaintsGreyFieldChevronAndText)
{
    QWidget window;
    auto* combo = new CMyComboBox(&window);
    combo->resize(150, 34);
    combo->addItem(QStringLiteral("WWWW"));
    const QImage image = combo->grab().toImage();
    EXPECT_EQ(image.pixel(5, 17), qRgb(0xEE, 0xEE, 0xEE));
    // The chevron's place is derived from the box's own button rectangle, so the check follows any
    // change of the button's size.
    const QVector<QPoint> chevron = CMyComboBox::ChevronPixels(combo->ButtonRect());
    EXPECT_EQ(image.pixel(chevron[2]), qRgb(86, 86, 86));
    // Counts dark pixels along the middle row, left of the button. The strokes of the W's cross
    // that row in any usual font, so a low threshold is enough.
    int dark = 0;
    for (int x = 0; x < combo->ItemRect().right(); ++x)
        if (qGray(image.pixel(x, 17)) < 80)
            ++dark;
    EXPECT_GT(dark, 3);
}

TEST(MyComboBoxTest, TranslucentPaintingBlendsOverTheBackgroundOnlyAboveAlphaTen)
{
    QWidget window;
    window.resize(200, 100);
    auto* combo = new CMyComboBox(&window);
    combo->setGeometry(10, 10, 150, 34);
    QImage background(200, 100, QImage::Format_RGB32);
    background.fill(qRgb(0, 0, 255));
    combo->SetBackground(&background, 128);
    // Alpha 128 is about one half. Red is 238 / 2 = 119, since the background has none, and blue
    // is (238 + 255) / 2 = 246.
    const QRgb blended = combo->grab().toImage().pixel(5, 17);
    EXPECT_NEAR(qRed(blended), 0xEE / 2, 3);
    EXPECT_NEAR(qBlue(blended), (0xEE + 255) / 2, 3);
    // Alpha 10 still counts as opaque: the background is ignored and the plain field colour
    // returns.
    combo->SetBackground(&background, 10);
    EXPECT_EQ(combo->grab().toImage().pixel(5, 17), qRgb(0xEE, 0xEE, 0xEE));
}

}  // namespace
