/*
 * Renders the gradient swatch button off screen and checks single pixels, so what counts is the
 * painted result and not stored state. Grab turns a widget into an image and the tests compare
 * chosen points in it. Colours go in as integers with red in the low byte and come back as QColor
 * in red, green, blue order. The last test calls the static rectangle helpers directly and needs
 * no widget.
 */
#include <gtest/gtest.h>

#include <memory>

#include "WidgetEvents.h"
#include "uikit/GradientButton.h"

using namespace orvend::test;

namespace {

QImage Grab(CGradientButton& button)
{
    return button.grab().toImage();
}

// A range test instead of an exact match, so a diagonal pixel blended with its background still
// counts as red.
bool IsRedish(const QColor& colour)
{
    return colour.red() > 150 && colour.green() < 90 && colour.blue() < 90;
}

}  // namespace

TEST(GradientButtonTest, SolidSwatchShowsItsColour)
{
    CGradientButton button;
    button.resize(24, 24);
    button.SetColor(0x29EAFF);  // RGB(255,234,41)
    EXPECT_EQ(Grab(button).pixelColor(12, 12), QColor(255, 234, 41));
    EXPECT_EQ(Grab(button).pixelColor(0, 0), QColor(247, 247, 247));
}

TEST(GradientButtonTest, NoColourSwatchShowsGreyOutlineAndRedDiagonal)
{
    CGradientButton button;
    button.resize(32, 32);
    button.SetColor(CGradientButton::kNoColor);
    const QImage image = Grab(button);
    // Face F = (2,2)-(30,30); the diagonal runs through F shrunk by 6, i.e. from (8,24) to (24,8).
    EXPECT_TRUE(IsRedish(image.pixelColor(16, 16)));
    // On the diagonal x + y is 32: 10 + 22 fits, while 22 + 22 = 44 lies well off it.
    EXPECT_TRUE(IsRedish(image.pixelColor(10, 22)));
    EXPECT_EQ(image.pixelColor(22, 22), QColor(247, 247, 247)) << "no fill off the diagonal";
    EXPECT_EQ(image.pixelColor(16, 2), QColor(0xB4, 0xB4, 0xB4)) << "grey outline";
}

TEST(GradientButtonTest, GradientFlagIgnoresTheColour)
{
    CGradientButton plain, rainbow;
    for (CGradientButton* button : {&plain, &rainbow}) {
        button->resize(40, 40);
        button->SetColor(0x000000);
    }
    rainbow.SetGradient(true);
    EXPECT_EQ(Grab(plain).pixelColor(10, 10), QColor(0, 0, 0));
    const QColor topLeft = Grab(rainbow).pixelColor(5, 5);
    // Mirrors the first sample: 39 - 5 = 34 on both axes of the 40-pixel button.
    const QColor bottomRight = Grab(rainbow).pixelColor(34, 34);
    EXPECT_GT(topLeft.green(), 150) << "green quarter";
    EXPECT_GT(bottomRight.red(), 150) << "pink quarter";
    EXPECT_NE(topLeft, QColor(0, 0, 0));
}

TEST(GradientButtonTest, RingWhileHotOrSelected)
{
    CGradientButton button;
    button.resize(32, 32);
    button.SetColor(0x0000FF);
    // The ring runs along F shrunk by 4 and moved by (-1,-1): from (5,5); its top edge at y 5..6.
    const QPoint onRing(16, 5);
    EXPECT_EQ(Grab(button).pixelColor(onRing), QColor(255, 0, 0));
    button.SetSelected(true);
    EXPECT_EQ(Grab(button).pixelColor(onRing), QColor(0xE1, 0xE1, 0xE1));
    // Selection is cleared before the pointer enters, so the grey ring that follows can come from
    // hovering alone.
    button.SetSelected(false);
    SendEnter(&button);
    EXPECT_EQ(Grab(button).pixelColor(onRing), QColor(0xE1, 0xE1, 0xE1));
    SendLeave(&button);
    EXPECT_EQ(Grab(button).pixelColor(onRing), QColor(255, 0, 0));
}

TEST(GradientButtonTest, EnterOnFocusedButtonClicksIt)
{
    auto button = std::make_unique<CGradientButton>();
    button->resize(24, 24);
    int clicks = 0;
    QObject::connect(button.get(), &QPushButton::clicked, [&clicks] { ++clicks; });
    SendKey(button.get(), Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    // An ordinary letter must leave the count at 1, which shows that the click belongs to Return
    // and not to key presses in general.
    SendKey(button.get(), Qt::Key_A);
    EXPECT_EQ(clicks, 1);
}

TEST(GradientButtonTest, FixedSizeNarrowsTheRainbowOnlyWhereSmaller)
{
    const QRect r(0, 0, 40, 20);
    const QRect face = CGradientButton::FaceRect(r, false);
    EXPECT_EQ(face, QRect(2, 2, 36, 16));
    EXPECT_EQ(CGradientButton::FaceRect(r, true), QRect(4, 4, 36, 16));
    // Width 20 is less than the face's 36, so it is applied and centred: x = (40 - 20) / 2 = 10.
    // Height 30 exceeds 16, so the face keeps its own top and height.
    EXPECT_EQ(CGradientButton::FixedFaceRect(face, r, 20, 30), QRect(10, 2, 20, 16));
}
