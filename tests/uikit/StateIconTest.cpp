/*
 * Tests an icon that is no widget but draws itself into a given painter, choosing a picture by its
 * state. The pictures are solid colours, so single pixels tell which one was drawn.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "uikit/StateIcon.h"

namespace {

QImage Solid(const QColor& colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage Paint(const CStateIcon& icon)
{
    QImage canvas(40, 40, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    icon.Draw(painter);
    return canvas;
}

}  // namespace

TEST(StateIconTest, DrawsTheStatesPictureCentredOverItsBackground)
{
    CStateIcon icon;
    icon.SetRect(QRect(10, 10, 20, 20));
    // The colour value has red in its low byte, so 0x0000FF fills with (255, 0, 0). The 8-px
    // picture is centred in the 20-px rectangle and covers 16 to 23: (20, 20) hits it and (11, 11)
    // only the background.
    icon.SetBkColor(0x0000FF)->SetBitmaps(Solid(Qt::green), Solid(Qt::blue), QImage(), Solid(Qt::yellow));
    QImage canvas = Paint(icon);
    EXPECT_EQ(canvas.pixelColor(20, 20), QColor(Qt::green));
    EXPECT_EQ(canvas.pixelColor(11, 11), QColor(255, 0, 0));
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::black));
    icon.SetState(CStateIcon::Hover);
    EXPECT_EQ(Paint(icon).pixelColor(20, 20), QColor(Qt::blue));
    icon.SetState(9);
    EXPECT_EQ(Paint(icon).pixelColor(20, 20), QColor(Qt::green)) << "unknown states use the normal picture";
}

// A known state without a picture doesn't fall back to the normal one, unlike the unknown state 9.
TEST(StateIconTest, PressedWithoutAPictureDrawsNothingNotEvenTheBackground)
{
    CStateIcon icon;
    icon.SetRect(QRect(10, 10, 20, 20));
    icon.SetBkColor(0x0000FF)->SetBitmaps(Solid(Qt::green), QImage(), QImage(), QImage());
    icon.SetState(CStateIcon::Pressed);
    const QImage canvas = Paint(icon);
    EXPECT_EQ(canvas.pixelColor(11, 11), QColor(Qt::black));
    EXPECT_EQ(canvas.pixelColor(20, 20), QColor(Qt::black));
}

TEST(StateIconTest, HitTest)
{
    CStateIcon icon;
    icon.SetRect(QRect(10, 10, 20, 20));
    EXPECT_TRUE(icon.HitTest(QPoint(10, 10)));
    // A rectangle at 10 with size 20 ends at pixel 29, so 30 is already outside.
    EXPECT_TRUE(icon.HitTest(QPoint(29, 29)));
    EXPECT_FALSE(icon.HitTest(QPoint(30, 30)));
}
