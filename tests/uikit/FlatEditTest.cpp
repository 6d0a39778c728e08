/*
 * Checks a flat edit's placeholder, the choice between its own painting and the base edit's, and
 * the line along its bottom. The static rules are tested with plain values; the rest is read from
 * grabbed pixels, grey text by its darkest pixel and the line by the middle of the last row. The
 * focus tests put two edits in one window, so that focus can be moved away from the one under
 * test.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "WidgetEvents.h"
#include "uikit/FlatEdit.h"

using namespace orvend::test;

namespace {

// The darkest pixel inside the frame: grey text (125) never gets darker than its colour,
// black text does.
int DarkestInside(const QImage& image)
{
    // The outer two pixels on each side are skipped so that the frame and the bottom line cannot
    // count as text. With nothing darker inside, the result stays near the ground colour.
    int darkest = 255;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

bool HasGreyText(const QImage& image)
{
    const int darkest = DarkestInside(image);
    // Ten levels either way of 125 allow for smoothed glyph edges. Black text falls below 115 and
    // an empty edit stays above 135, so both give false.
    return darkest >= 115 && darkest <= 135;
}

QColor BottomLine(CFlatEdit& edit)
{
    const QImage image = edit.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() - 1);
}

}  // namespace

TEST(FlatEditTest, ShownTextIgnoresLeadingSpaces)
{
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {{"", "hint"}, {"   ", "hint"}, {"  ab ", "ab "}, {"hint", "hint"}};
    // Leading spaces go but trailing ones stay: "  ab " gives "ab ". Text of nothing but spaces
    // counts as empty and gives the hint.
    for (const Case& c : cases)
        EXPECT_EQ(CFlatEdit::ShownText(QString::fromUtf8(c.text), QStringLiteral("hint")), QString::fromUtf8(c.shown))
            << c.text;
}

TEST(FlatEditTest, SpacesOrThePlaceholdersOwnTextShowGreyAndOtherTextIsPaintedByTheEdit)
{
    CFlatEdit edit;
    edit.resize(160, 28);
    edit.SetPlaceholder(QStringLiteral("Search"));
    edit.setText(QStringLiteral("   "));
    EXPECT_TRUE(edit.PaintsItself());
    EXPECT_TRUE(HasGreyText(edit.grab().toImage()));
    edit.setText(QStringLiteral("Search"));
    EXPECT_TRUE(HasGreyText(edit.grab().toImage())) << "typed placeholder text looks like the placeholder";
    edit.setText(QStringLiteral("Searching"));
    EXPECT_FALSE(edit.PaintsItself());
    EXPECT_FALSE(HasGreyText(edit.grab().toImage()));
    edit.SetCentered(true);
    EXPECT_TRUE(edit.PaintsItself());
}

TEST(FlatEditTest, BackspaceToEmptyShowsThePlaceholderAtOnce)
{
    CFlatEdit edit;
    edit.resize(160, 28);
    edit.SetPlaceholder(QStringLiteral("Name"));
    edit.setText(QStringLiteral("a"));
    // The cursor has to stand behind the "a", or Backspace would have nothing to delete.
    edit.setCursorPosition(1);
    EXPECT_FALSE(HasGreyText(edit.grab().toImage()));
    SendKey(&edit, Qt::Key_Backspace);
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_TRUE(HasGreyText(edit.grab().toImage()));
}

TEST(FlatEditTest, BottomLineRules)
{
    // With the first argument false there is no line even when focused. Otherwise mode 0 shows it
    // with or without focus, and mode 1 just with focus.
    EXPECT_FALSE(CFlatEdit::BottomLineVisible(false, 0, true));
    EXPECT_TRUE(CFlatEdit::BottomLineVisible(true, 0, false));
    EXPECT_FALSE(CFlatEdit::BottomLineVisible(true, 1, false));
    EXPECT_TRUE(CFlatEdit::BottomLineVisible(true, 1, true));
    // The low byte is red: 0xFF4094 is red 0x94, green 0x40, blue 0xFF, the QColor(148, 64, 255)
    // expected from the painted line below.
    EXPECT_EQ(CFlatEdit::BottomLineColour(true), 0xFF4094u);
    EXPECT_EQ(CFlatEdit::BottomLineColour(false), 0x7D7D7Du);
}

TEST(FlatEditTest, ModeZeroLineIsGreyWithoutFocusAndAccentWithIt)
{
    QWidget window;
    auto* edit = new CFlatEdit(&window);
    edit->resize(160, 28);
    edit->SetFrameColor(0xE7E4E1);
    // Read with red in the low byte, this is (225, 228, 231), the corner pixel checked below.
    edit->SetBorder(0, 0xFFFFFF, 0xFFFFFF);
    auto* other = new CFlatEdit(&window);
    other->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(BottomLine(*edit), QColor(125, 125, 125));
    EXPECT_EQ(edit->grab().toImage().pixelColor(0, 0), QColor(225, 228, 231)) << "frame colour";
    edit->setFocus();
    QApplication::processEvents();
    // Some platforms do not activate windows on request; the unfocused half has been checked by
    // then.
    if (!edit->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    EXPECT_EQ(BottomLine(*edit), QColor(148, 64, 255));
}

TEST(FlatEditTest, ModeOneLineOnlyWhileFocused)
{
    QWidget window;
    auto* edit = new CFlatEdit(&window);
    edit->resize(160, 28);
    edit->SetFrameColor(0xFFFFFF);
    edit->SetBorder(1, 0, 0);
    auto* other = new CFlatEdit(&window);
    other->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(BottomLine(*edit), QColor(Qt::white));
    edit->setFocus();
    QApplication::processEvents();
    if (!edit->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    EXPECT_EQ(BottomLine(*edit), QColor(148, 64, 255));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(BottomLine(*edit), QColor(Qt::white));
}
