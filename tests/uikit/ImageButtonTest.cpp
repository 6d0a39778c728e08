/*
 * Drives a check box built on a push button with synthetic mouse events, and reads its state back
 * through GetCheck. The paint tests grab the widget without showing it and compare single pixels
 * around the mark with the background, so they depend on the widget sizes set just before.
 */
#include <gtest/gtest.h>

#include "WidgetEvents.h"
#include "uikit/ImageButton.h"

using namespace orvend::test;

TEST(ImageButtonTest, ClickTogglesAndOwnerReadsTheNewState)
{
    CImageButton box;
    box.resize(80, 20);
    std::vector<int> seen;
    // GetCheck is read inside the signal, so the toggle has to happen before clicked is emitted.
    QObject::connect(&box, &QPushButton::clicked, [&] { seen.push_back(box.GetCheck()); });
    SendClick(&box, QPoint(5, 10));
    SendClick(&box, QPoint(5, 10));
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
}

TEST(ImageButtonTest, PressLeaveAndReleaseOverItAgainStillToggles)
{
    CImageButton box;
    box.resize(80, 20);
    SendEnter(&box);
    SendMousePress(&box, QPoint(5, 10));
    // x = 200 lies outside the 80 pixel wide box, with the button still held.
    SendMouseMove(&box, QPoint(200, 10), Qt::LeftButton);
    SendLeave(&box);
    SendMouseMove(&box, QPoint(5, 10), Qt::LeftButton);
    SendMouseRelease(&box, QPoint(5, 10));
    EXPECT_EQ(box.GetCheck(), 1);
}

TEST(ImageButtonTest, MarkIsTenPixelsInATenPixelBoxAndSixteenCentredInAFortyPixelBox)
{
    CImageButton small, tall;
    small.resize(60, 10);
    tall.resize(60, 40);
    for (CImageButton* box : {&small, &tall})
        box->SetBkColor(0x0000FF);
    const QImage a = small.grab().toImage();
    EXPECT_EQ(a.pixelColor(0, 0), QColor(158, 158, 158));
    EXPECT_EQ(a.pixelColor(9, 9), QColor(158, 158, 158));
    EXPECT_EQ(a.pixelColor(10, 5), QColor(255, 0, 0));
    // The mark is capped at 16 and centred: (40 - 16) / 2 = 12, so it covers rows 12 to 27.
    const QImage b = tall.grab().toImage();
    EXPECT_EQ(b.pixelColor(0, 11), QColor(255, 0, 0));
    EXPECT_EQ(b.pixelColor(0, 12), QColor(158, 158, 158));
    EXPECT_EQ(b.pixelColor(15, 27), QColor(158, 158, 158));
    EXPECT_EQ(b.pixelColor(16, 20), QColor(255, 0, 0));
    EXPECT_EQ(b.pixelColor(8, 20), QColor(Qt::white));
}

TEST(ImageButtonTest, CheckedBoxIsAccentWithAWhiteTick)
{
    CImageButton box;
    box.resize(60, 16);
    box.SetCheck(1);
    const QImage image = box.grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 1), QColor(235, 146, 219));
    const auto tick = CImageButton::TickPoints(QRectF(0, 0, 16, 16));
    EXPECT_NEAR(tick[0].x(), 16.0 / 6 + 0.5, 1e-9);
    EXPECT_NEAR(tick[0].y(), 2 * 16.0 / 5 + 0.5, 1e-9);
    EXPECT_NEAR(tick[1].x(), 2 * 16.0 / 5 + 0.5, 1e-9);
    EXPECT_NEAR(tick[1].y(), 16 - 16.0 / 5 + 0.5, 1e-9);
    EXPECT_NEAR(tick[2].x(), 16 - 16.0 / 6 + 0.5, 1e-9);
    // The low point of the tick is (6.9, 13.3), rounded to (7, 13); the pixel above it lies within
    // the stroke.
    const QPoint onTick = tick[1].toPoint();
    EXPECT_GT(qGray(image.pixel(onTick.x(), onTick.y() - 1)), 200) << "white tick";
}
