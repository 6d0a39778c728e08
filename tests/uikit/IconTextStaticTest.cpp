/*
 * Checks the tile's layout arithmetic through the static ComputeLayout, then its painted face by
 * grabbing a live widget and reading a corner pixel.
 */
#include <gtest/gtest.h>

#include "WidgetEvents.h"
#include "uikit/IconTextStatic.h"

using namespace orvend::test;

TEST(IconTextStaticTest, LayoutPlacesIconSideIconAndTextBlock)
{
    const auto layout = CIconTextStatic::ComputeLayout(QRect(0, 0, 300, 80), QSize(32, 32), QSize(12, 12), 20, 16);
    // Both icons are centred vertically, (80 - 32) / 2 = 24 and (80 - 12) / 2 = 34.
    EXPECT_EQ(layout.icon, QPoint(10, 24));
    EXPECT_EQ(layout.sideIcon, QPoint(280, 34));
    // Block 20 + 16 + 6 = 42 high, centred: top 19; text after the icon's right edge + 12.
    EXPECT_EQ(layout.title.topLeft(), QPoint(54, 19));
    EXPECT_EQ(layout.subtitle.topLeft(), QPoint(54, 45));
}

TEST(IconTextStaticTest, FaceFollowsHoverAndDisabled)
{
    CIconTextStatic tile;
    tile.resize(200, 60);
    // Red sits in the low byte, and the order is normal, hover, disabled; disabled wins even while
    // hovered.
    tile.SetBkColors(0x0000FF, 0x00FF00, 0xFF0000);
    EXPECT_EQ(tile.grab().toImage().pixelColor(2, 2), QColor(255, 0, 0));
    SendEnter(&tile);
    EXPECT_EQ(tile.grab().toImage().pixelColor(2, 2), QColor(0, 255, 0));
    tile.setEnabled(false);
    EXPECT_EQ(tile.grab().toImage().pixelColor(2, 2), QColor(0, 0, 255));
}
