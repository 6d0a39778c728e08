/*
 * Checks the card's text layout through its static rectangle functions, and its face colours by
 * grabbing the widget and reading single pixels.
 */
#include <gtest/gtest.h>

#include "WidgetEvents.h"
#include "uikit/CardStatic.h"

using namespace orvend::test;

TEST(CardStaticTest, TitleWithoutSecondLineSitsFourPixelsHigher)
{
    const QRect c(0, 0, 200, 60);
    const QRect alone = CCardStatic::TitleRect(c, 38, false);
    const QRect withLine = CCardStatic::TitleRect(c, 38, true);
    EXPECT_EQ(withLine.center().y() - alone.center().y(), 4);
    // QRect::right() is the last column inside, so one is added to get the edge: 200 - 8 = 192.
    EXPECT_EQ(alone.right() + 1, 192);
    EXPECT_EQ(CCardStatic::SecondLineRect(c, 38), QRect(38, 30, 154, 30));
}

TEST(CardStaticTest, FaceColourFollowsSelectionThenHover)
{
    CCardStatic card;
    card.resize(120, 40);
    card.SetGroundColor(0x000000);
    card.SetFaceColors(0x00FF00, 0x0000FF, 0xFF0000);  // hover green, normal red, selected blue
    EXPECT_EQ(card.grab().toImage().pixelColor(60, 20), QColor(255, 0, 0));
    SendEnter(&card);
    EXPECT_EQ(card.grab().toImage().pixelColor(60, 20), QColor(0, 255, 0));
    // No leave event was sent, so the card is still hovered and selection has to outrank hover.
    card.SetSelected(true);
    EXPECT_EQ(card.grab().toImage().pixelColor(60, 20), QColor(0, 0, 255));
    EXPECT_EQ(card.grab().toImage().pixelColor(0, 0), QColor(0, 0, 0)) << "ground outside the rounded face";
}
