/*
 * Checks that the slider behaves like a trackbar: keys and channel clicks move it and emit a
 * scroll code, and a closing code ends the action. The fixture records those signals in order,
 * together with the position the slider reports at that moment. The paint tests set a position,
 * grab the widget and sample pixels relative to the slider's own channel and thumb rectangles, so
 * they do not depend on fixed coordinates.
 */
#include <gtest/gtest.h>

#include "WidgetEvents.h"
#include "uikit/OrvEdt_Slider.h"

using namespace orvend::test;

namespace {

struct Notification {
    int code;
    int position;
    int valueSeen;
    bool operator==(const Notification&) const = default;
};

struct SliderFixture : ::testing::Test {
    COrvEdt_Slider slider;
    std::vector<Notification> notes;
    SliderFixture()
    {
        slider.resize(200, 24);
        // GetPos is read during the signal, so a note whose position and valueSeen agree shows
        // that the slider had moved before it notified.
        QObject::connect(&slider, &COrvEdt_Slider::trackbarScroll, [this](int code, int position) {
            notes.push_back({code, position, slider.GetPos()});
        });
    }
    // Half of the widget's height of 24, so that clicks land on the channel.
    int TrackY() const { return 12; }
};

using S = COrvEdt_Slider;

}  // namespace

TEST_F(SliderFixture, DefaultsAreThoseOfTheTrackbar)
{
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 100);
    EXPECT_EQ(slider.GetLineSize(), 1);
    EXPECT_EQ(slider.GetPageSize(), 20);
    slider.SetRange(0, 255);
    // The page is a fifth of the range and follows it: 100 / 5 = 20 and 255 / 5 = 51.
    EXPECT_EQ(slider.GetPageSize(), 51);
}

TEST_F(SliderFixture, KeysMoveLikeTheTrackbarAndNotifyAfterTheMove)
{
    slider.SetPos(50);
    struct Case {
        int key;
        int code;
        int position;
    } cases[] = {
        {Qt::Key_Right, S::TB_LINEDOWN, 51}, {Qt::Key_Down, S::TB_LINEDOWN, 52},     {Qt::Key_Left, S::TB_LINEUP, 51},
        {Qt::Key_Up, S::TB_LINEUP, 50},      {Qt::Key_PageDown, S::TB_PAGEDOWN, 70}, {Qt::Key_PageUp, S::TB_PAGEUP, 50},
        {Qt::Key_End, S::TB_BOTTOM, 100},    {Qt::Key_Home, S::TB_TOP, 0},
    };
    // The order of the cases matters, as each starts where the one before ended: 50, 51, 52, 51,
    // 50, 70, 50, 100, 0.
    for (const Case& c : cases) {
        notes.clear();
        SendKey(&slider, c.key);
        ASSERT_EQ(notes.size(), 2u) << c.key;
        EXPECT_EQ(notes[0], (Notification{c.code, c.position, c.position})) << c.key;
        EXPECT_EQ(notes[1].code, S::TB_ENDTRACK);
    }
}

TEST_F(SliderFixture, KeysAtTheBoundStillNotify)
{
    slider.SetPos(0);
    SendKey(&slider, Qt::Key_Left);
    ASSERT_FALSE(notes.empty());
    // The position stays at 0, yet the code is still sent, so owners must expect notices without a
    // change.
    EXPECT_EQ(notes[0], (Notification{S::TB_LINEUP, 0, 0}));
}

TEST_F(SliderFixture, ClickInTheChannelPagesTowardsThePointer)
{
    slider.SetPos(50);
    const EdgeRect thumb = slider.ThumbRect();
    SendMousePress(&slider, QPoint(thumb.right + 30, TrackY()));
    SendMouseRelease(&slider, QPoint(thumb.right + 30, TrackY()));
    // A click moves one page towards the pointer, 50 + 20 = 70, and does not jump to the clicked
    // place.
    EXPECT_EQ(slider.GetPos(), 70);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front().code, S::TB_PAGEDOWN);
    EXPECT_EQ(notes.back().code, S::TB_ENDTRACK);
}

TEST_F(SliderFixture, TrackIsBlackUpToTheThumbAndGreyAfterIt)
{
    slider.SetPos(50);
    const QImage image = slider.grab().toImage();
    const EdgeRect channel = slider.ChannelRect();
    const EdgeRect thumb = slider.ThumbRect();
    const int y = (channel.top + channel.bottom) / 2;
    EXPECT_EQ(image.pixelColor(thumb.left - 5, y), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(thumb.right + 5, y), QColor(218, 218, 218));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white)) << "background";
}

TEST_F(SliderFixture, AtTheMinimumOnlyTheLeftCapIsDark)
{
    slider.SetPos(0);
    const QImage image = slider.grab().toImage();
    const EdgeRect channel = slider.ChannelRect();
    const EdgeRect thumb = slider.ThumbRect();
    const int y = (channel.top + channel.bottom) / 2;
    // The dark part ends at the middle of the thumb, so at the minimum the rest of it is hidden
    // beneath the thumb.
    EXPECT_EQ(S::DarkTrackEnd(thumb), thumb.left + (thumb.right - thumb.left) / 2);
    EXPECT_EQ(image.pixelColor(thumb.right + 3, y), QColor(218, 218, 218));
    EXPECT_EQ(image.pixelColor(channel.right - 10, y), QColor(218, 218, 218));
}

TEST_F(SliderFixture, GradientIgnoresTheThumbPosition)
{
    slider.SetGradient(true);
    // Red is the low byte: 0x29EAFF has red 0xFF and blue 0x29, hence the bounds checked below.
    slider.SetColor(0x29EAFF);
    const EdgeRect channel = slider.ChannelRect();
    const int y = (channel.top + channel.bottom) / 2;
    // Two pixels before the channel's end, well clear of the thumb at both positions.
    const int x = channel.right - 2;
    slider.SetPos(0);
    const QColor atMin = slider.grab().toImage().pixelColor(x, y);
    slider.SetPos(30);
    const QColor atThirty = slider.grab().toImage().pixelColor(x, y);
    EXPECT_EQ(atMin, atThirty);
    EXPECT_GT(atMin.red(), 240);
    EXPECT_LT(atMin.blue(), 120) << "near the end the gradient reaches the colour";
}

TEST_F(SliderFixture, ThumbIsWhiteWithAGreyRingAndTurnsLightGreyUnderThePointer)
{
    slider.SetPos(50);
    const EdgeRect thumb = slider.ThumbRect();
    const QPoint centre((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
    const QImage before = slider.grab().toImage();
    EXPECT_EQ(before.pixelColor(centre), QColor(Qt::white));
    // The ring is sampled at the top row of the thumb, above its white middle.
    EXPECT_EQ(before.pixelColor(centre.x(), thumb.top), QColor(0xCD, 0xCD, 0xCD));
    SendMouseMove(&slider, centre);
    EXPECT_TRUE(slider.IsThumbHovered());
    EXPECT_EQ(slider.grab().toImage().pixelColor(centre), QColor(0xD7, 0xD7, 0xD7));
    SendLeave(&slider);
    EXPECT_FALSE(slider.IsThumbHovered());
}
