/*
 * Checks a radio button that keeps its group exclusive through lists of peers given to each
 * button. A click or the Space key checks the button and unchecks its peers before clicked is
 * emitted, so a slot already reads the new state. Drawing is checked by sampling one pixel in the
 * centre of the mark.
 */
#include <gtest/gtest.h>

#include "WidgetEvents.h"
#include "uikit/RadioButton.h"

using namespace orvend::test;

namespace {

struct RadioGroup {
    CRadioButton buttons[3];
    RadioGroup()
    {
        for (CRadioButton& button : buttons) {
            button.resize(80, 20);
            // Each button is also registered as its own peer, so unchecking the peers must not
            // clear the button that was just checked.
            for (CRadioButton& other : buttons)
                button.AddGroupPeer(&other);
        }
    }
};

}  // namespace

TEST(RadioButtonTest, ClickingTheThirdUnchecksTheOthersAndClickingAgainChangesNothing)
{
    RadioGroup group;
    group.buttons[0].SetCheck(1);
    int clicks = 0;
    QObject::connect(&group.buttons[2], &QPushButton::clicked, [&] {
        ++clicks;
        EXPECT_EQ(group.buttons[2].GetCheck(), 1) << "the owner reads the new state";
    });
    SendClick(&group.buttons[2], QPoint(5, 10));
    EXPECT_EQ(group.buttons[0].GetCheck(), 0);
    EXPECT_EQ(group.buttons[1].GetCheck(), 0);
    EXPECT_EQ(group.buttons[2].GetCheck(), 1);
    // Clicking a checked button doesn't toggle it, but clicked is still emitted, which is why the
    // count ends at 2.
    SendClick(&group.buttons[2], QPoint(5, 10));
    EXPECT_EQ(group.buttons[2].GetCheck(), 1);
    EXPECT_EQ(clicks, 2);
}

TEST(RadioButtonTest, PressLeaveAndReleaseElsewhereDoesNotCheck)
{
    CRadioButton button;
    button.resize(80, 20);
    SendEnter(&button);
    SendMousePress(&button, QPoint(5, 10));
    SendMouseMove(&button, QPoint(200, 10), Qt::LeftButton);
    // The pointer returns and is released over the button, yet it stays unchecked: leaving while
    // pressed ends the press for good.
    SendMouseMove(&button, QPoint(5, 10), Qt::LeftButton);
    SendMouseRelease(&button, QPoint(5, 10));
    EXPECT_EQ(button.GetCheck(), 0);
}

TEST(RadioButtonTest, SetCheckTwoStoresTwoDrawsUncheckedAndLeavesPeers)
{
    RadioGroup group;
    group.buttons[1].SetCheck(1);
    group.buttons[0].SetBkColor(0xFFFFFF);
    // Only the value 1 clears the peers and draws the dot; 2 is stored as given and does neither.
    group.buttons[0].SetCheck(2);
    EXPECT_EQ(group.buttons[0].GetCheck(), 2);
    EXPECT_EQ(group.buttons[1].GetCheck(), 1);
    // 20 px high: a 16-px mark at y 2..18; its centre is white unless the dot is drawn.
    EXPECT_EQ(group.buttons[0].grab().toImage().pixelColor(8, 10), QColor(Qt::white));
    group.buttons[0].SetCheck(1);
    EXPECT_EQ(group.buttons[0].grab().toImage().pixelColor(8, 10), QColor(235, 146, 219));
}

// The side is the smallest of 16, the width and the height. In 100 x 40 it is 16 with top (40 -
// 16) / 2 = 12, and in 12 x 40 it is 12 with top 14. Text starts 8 px after a full mark.
TEST(RadioButtonTest, MarkSquareIsAtMostSixteenAndVerticallyCentred)
{
    EXPECT_EQ(CRadioButton::MarkSquare(QRect(0, 0, 100, 10)), QRect(0, 0, 10, 10));
    EXPECT_EQ(CRadioButton::MarkSquare(QRect(0, 0, 100, 40)), QRect(0, 12, 16, 16));
    EXPECT_EQ(CRadioButton::MarkSquare(QRect(0, 0, 12, 40)), QRect(0, 14, 12, 12));
    EXPECT_EQ(CRadioButton::TextRect(QRect(0, 0, 100, 40)).left(), 24);
}

TEST(RadioButtonTest, SpaceChecksLikeAClickBeforeTheClickIsHeard)
{
    RadioGroup group;
    // Starting at -1 keeps a click that was never emitted apart from one heard while unchecked.
    int checkedWhenClicked = -1;
    QObject::connect(&group.buttons[1], &QPushButton::clicked,
                     [&] { checkedWhenClicked = group.buttons[1].GetCheck(); });
    group.buttons[0].SetCheck(1);
    SendKey(&group.buttons[1], Qt::Key_Space);
    EXPECT_EQ(checkedWhenClicked, 1);
    EXPECT_EQ(group.buttons[1].GetCheck(), 1);
    EXPECT_EQ(group.buttons[0].GetCheck(), 0);
}
