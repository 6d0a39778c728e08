/*
 * Lays the mask over a plain coloured window and grabs that window, so the pixel read is the blend
 * of both.
 */
#include <gtest/gtest.h>

#include "uikit/MaskWnd.h"

TEST(MaskWndTest, DarkensTheMainWindowTranslucently)
{
    QWidget main;
    main.resize(120, 80);
    main.setAutoFillBackground(true);
    QPalette palette = main.palette();
    palette.setColor(QPalette::Window, QColor(200, 100, 50));
    main.setPalette(palette);
    CMaskWnd* mask = new CMaskWnd;
    ASSERT_TRUE(mask->Create(&main));
    EXPECT_EQ(mask->geometry(), main.rect());
    const QColor seen = main.grab().toImage().pixelColor(60, 40);
    // Black at alpha 100/255 over the window: each channel keeps 155/255 of its value.
    EXPECT_NEAR(seen.red(), 200 * 155 / 255, 2);
    // Integer arithmetic gives 15500 / 255 = 60; the tolerance of 2 absorbs rounding in the blend.
    EXPECT_NEAR(seen.green(), 100 * 155 / 255, 2);
    EXPECT_NEAR(seen.blue(), 50 * 155 / 255, 2);
    // Create reports a missing main window by returning false.
    EXPECT_FALSE(CMaskWnd().Create(nullptr));
}
