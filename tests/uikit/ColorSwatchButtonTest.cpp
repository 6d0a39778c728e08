// Colour swatch button and link button: shading tones, the shown colour, hover and Enter.
#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "uikit/ColorSwatchButton.h"
#include "uikit/LinkButton.h"

namespace {

// The tones are 0x00BBGGRR, so 0xEAF0F0 has red and green F0 (240) and blue EA (234).
TEST(ColorSwatchButtonTest, ShadeTonesDependOnHoverAndSelection)
{
    // Tone 63: a = 255 − 15, b = 255 − 21, c = 255 − 12.
    EXPECT_EQ(CColorSwatchButton::ShadeTone(63, true, true), 0xEAF0F0u);  // RGB(a,a,b)
    EXPECT_EQ(CColorSwatchButton::ShadeTone(63, true, false), 0xF3F0F0u);  // RGB(a,a,c)
    EXPECT_EQ(CColorSwatchButton::ShadeTone(63, false, true), 0xF0EAEAu);  // RGB(b,b,a)
    EXPECT_EQ(CColorSwatchButton::ShadeTone(63, false, false), 0xF3EAEAu);  // RGB(b,b,c)
    // Tone 0 takes nothing off any channel, which leaves white.
    EXPECT_EQ(CColorSwatchButton::ShadeTone(0, false, false), 0xFFFFFFu);
    // The tone grows with the row up to 63: 63 * 10 / 20 = 31.5, cut to 31. A row beyond the
    // height, as in the next check, stays at 63.
    EXPECT_EQ(CColorSwatchButton::ToneForRow(10, 20), 31);
    EXPECT_EQ(CColorSwatchButton::ToneForRow(40, 20), 63);
}

TEST(ColorSwatchButtonTest, ShowsItsColourInsideABlackFrame)
{
    QWidget window;
    auto* button = new CColorSwatchButton(&window);
    button->resize(40, 22);
    button->SetColor(0x0000FF);
    EXPECT_EQ(button->GetColor(), 0x0000FFu);
    const QImage image = button->grab().toImage();
    EXPECT_EQ(image.pixel(20, 11), qRgb(255, 0, 0));
    // The middle of the top pixel row, which belongs to the frame.
    EXPECT_EQ(image.pixel(20, 0), qRgb(0, 0, 0));
}

TEST(ColorSwatchButtonTest, HoverDrawsTheWarmBorder)
{
    QWidget window;
    auto* button = new CColorSwatchButton(&window);
    button->resize(40, 22);
    button->SetColor(0x0000FF);
    // The enter event is sent by hand, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->IsHovered());
    EXPECT_EQ(button->grab().toImage().pixel(2, 11), qRgb(250, 196, 88));  // left edge
}

TEST(ColorSwatchButtonTest, EnterClicks)
{
    CColorSwatchButton button;
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    // Key_Enter is the keypad's key; the main one is Key_Return. No release follows, so the press
    // alone has to click.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(clicks, 1);
}

TEST(LinkButtonTest, DrawsBlueUnderlinedTextOverTheParentBackground)
{
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    // A strong green that a link would not draw itself, so the parent's background can be
    // recognised.
    colours.setColor(QPalette::Window, QColor(10, 200, 10));
    window.setPalette(colours);
    auto* link = new CLinkButton(QStringLiteral("www"), &window);
    link->resize(80, 24);
    // The window is grabbed, not the link, so that the parent's background is painted beneath it.
    const QImage image = window.grab(link->geometry()).toImage();
    // Counting bluish pixels avoids relying on exact glyph shapes, which vary with font and
    // anti-aliasing. The ground's blue is only 10, so it is not counted.
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)).blue() > 150 && QColor(image.pixel(x, y)).green() < 100)
                ++blue;
    EXPECT_GT(blue, 10);
    // The bottom left corner is clear of the text and must still show the parent's green.
    EXPECT_EQ(image.pixel(1, image.height() - 1), qRgb(10, 200, 10));
}

}  // namespace
