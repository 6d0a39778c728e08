// The zoom ladder: fixed levels, fit-zoom insertion and the one-step rules.
#include "document/view/ZoomLadder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The parameters are float, so a fit of 0.9 enters the ladder as the value of 0.9f, which is what
// the step cases expect.
FitZooms Fits(float page, float width, float fourth, float window)
{
    return FitZooms{page, width, fourth, window};
}

TEST(ZoomLadderTest, FixedLevelsUseTheWidenedSinglePrecisionValues)
{
    const auto& levels = CZoomLadder::FixedLevels();
    ASSERT_EQ(levels.size(), 19u);
    // Compared exactly: 0.0833 stored as float and widened to double gives these digits, and a
    // double literal of 0.0833 would not be equal.
    EXPECT_EQ(levels.front(), 0.08330000191926956);
    EXPECT_EQ(levels[3], 0.33329999446868896);
    EXPECT_EQ(levels[5], 0.666700005531311);
    EXPECT_EQ(levels.back(), 64.0);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
}

TEST(ZoomLadderTest, FitZoomsAreInsertedInOrderAndAboveTheTopLeftOut)
{
    const auto ladder = CZoomLadder::Build(FitZooms{0.9, 70.0, 1.0, 1.0});
    // 0.9 and two copies of 1.0 come in; 70 is above every level and stays out.
    EXPECT_EQ(ladder.size(), 22u);
    EXPECT_TRUE(std::is_sorted(ladder.begin(), ladder.end()));
    // One fixed level and two fits; equal values are not merged, so a step has to look for a
    // different value, not just the neighbouring entry.
    EXPECT_EQ(std::count(ladder.begin(), ladder.end(), 1.0), 3);
    EXPECT_EQ(ladder.back(), 64.0);
}

struct StepCase {
    double from;
    bool up;
    double expectZoom;
    int expectMode;
};

class ZoomStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(ZoomStepTest, StepTakesTheNearestEntryAndItsMode)
{
    // Page and window fit share 0.9 so that the order in which modes are tested shows in the
    // result.
    const FitZooms fits = Fits(0.9f, 1.3f, 1.1f, 0.9f);
    const auto ladder = CZoomLadder::Build(fits);
    const StepCase c = GetParam();
    const ZoomStep step = CZoomLadder::PickStep(ladder, fits, c.from, c.up);
    // Exact equality holds because a step returns a ladder entry unchanged.
    EXPECT_EQ(step.zoom, c.expectZoom);
    EXPECT_EQ(step.mode, c.expectMode);
}

// Going up from 1.0 the candidates include 1.1 and 1.25, and the nearer 1.1 wins with the mode of
// its fit. From 1.1 the next is 1.25, a fixed level that equals no fit, so the mode is custom.
INSTANTIATE_TEST_SUITE_P(Ladder, ZoomStepTest,
                         ::testing::Values(StepCase{1.0, true, static_cast<double>(1.1f), kZoomFitFourth},
                                           StepCase{static_cast<double>(1.1f), true, 1.25, kZoomCustom},
                                           // The page fit is tested before the window fit, which has the same value.
                                           StepCase{1.0, false, static_cast<double>(0.9f), kZoomFitPage},
                                           StepCase{0.75, true, static_cast<double>(0.9f), kZoomFitPage},
                                           StepCase{0.8, true, static_cast<double>(0.9f), kZoomFitPage},
                                           StepCase{static_cast<double>(0.9f), true, 1.0, kZoomActualSize},
                                           StepCase{1.25, true, static_cast<double>(1.3f), kZoomFitWidth},
                                           // Beyond either end the step falls back to 1.0.
                                           StepCase{64.0, true, 1.0, kZoomActualSize},
                                           StepCase{0.05, false, 1.0, kZoomActualSize}));

TEST(ZoomLadderTest, NoStepBeyondTheEnds)
{
    // Fits of 70 lie above the top level and are left out, so only the fixed levels from 0.0833 to
    // 64 count here.
    const FitZooms fits = Fits(70.0f, 70.0f, 70.0f, 70.0f);
    const auto ladder = CZoomLadder::Build(fits);
    EXPECT_FALSE(CZoomLadder::CanStep(ladder, 64.0, true));
    EXPECT_TRUE(CZoomLadder::CanStep(ladder, 63.0, true));
    EXPECT_FALSE(CZoomLadder::CanStep(ladder, CZoomLadder::MinLevel(), false));
    EXPECT_TRUE(CZoomLadder::CanStep(ladder, 0.1, false));
    // A fit zoom below the smallest level extends the bottom of the ladder.
    const auto low = CZoomLadder::Build(Fits(0.05f, 1.0f, 1.0f, 1.0f));
    // With 0.05 in the ladder there is an entry below the smallest fixed level, so the step down
    // becomes possible.
    EXPECT_TRUE(CZoomLadder::CanStep(low, CZoomLadder::MinLevel(), false));
}

}  // namespace
