// The current-page rule of the page view and the current page after pages were deleted.
#include "document/view/CurrentPageRule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int PickFrom(const std::vector<QRect>& pages, int current)
{
    const QRect client(0, 0, 800, 600);  // centre (400, 300)
    std::vector<unsigned> all(pages.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<unsigned>(i);
    return CCurrentPageRule::Pick(client, all, [&](int i) { return pages[static_cast<size_t>(i)]; }, current);
}

TEST(CurrentPageRuleTest, PageUnderTheCentreWins)
{
    EXPECT_EQ(PickFrom({QRect(0, -900, 800, 1000), QRect(0, 110, 800, 1000)}, 7), 1);
}

TEST(CurrentPageRuleTest, LargerVisibleAreaWinsWhenTheCentreIsBetweenPages)
{
    // Page 0 shows 280 rows, page 1 shows 290 rows; the centre lies in the gap.
    EXPECT_EQ(PickFrom({QRect(0, -720, 800, 1000), QRect(0, 310, 800, 1000)}, 5), 1);
}

TEST(CurrentPageRuleTest, EqualAreasKeepTheEarlierPage)
{
    EXPECT_EQ(PickFrom({QRect(0, -705, 800, 1000), QRect(0, 305, 800, 1000)}, 5), 0);
}

TEST(CurrentPageRuleTest, OnlyThePagesInViewAreMeasured)
{
    // Pages 500 and 501 of a long book in view, the centre in the gap between them: the page with
    // the larger part in view wins, and no other page's rectangle is asked for (each one asked
    // reads that page's size, and those of all the pages before it not read yet).
    std::vector<int> asked;
    const auto rect = [&](int i) {
        asked.push_back(i);
        return i == 500 ? QRect(0, -720, 800, 1000) : QRect(0, 310, 800, 1000);
    };
    EXPECT_EQ(CCurrentPageRule::Pick(QRect(0, 0, 800, 600), {500, 501}, rect, 499), 501);
    EXPECT_EQ(asked, (std::vector<int>{500, 501}));
}

TEST(CurrentPageRuleTest, NoPageVisibleKeepsTheCurrentPage)
{
    EXPECT_EQ(PickFrom({QRect(0, 2000, 800, 1000)}, 3), 3);
    EXPECT_EQ(PickFrom({}, -1), -1);
}

struct DeletionCase {
    int current, first, count, newCount, expected;
};

class AfterDeletionTest : public ::testing::TestWithParam<DeletionCase> {};

TEST_P(AfterDeletionTest, EndsOnAnExistingPageNearTheRange)
{
    const auto c = GetParam();
    EXPECT_EQ(CCurrentPageRule::AfterDeletion(c.current, c.first, c.count, c.newCount), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AfterDeletionTest,
    ::testing::Values(DeletionCase{1, 3, 2, 8, 1},  // before the range: unchanged
                      DeletionCase{3, 3, 2, 8, 3},  // first deleted page: the page that followed the range
                      DeletionCase{4, 3, 2, 8, 3},  // inside the range: likewise
                      DeletionCase{9, 3, 2, 8, 7},  // after the range: the same page, renumbered
                      DeletionCase{9, 8, 2, 8, 7},  // the range ended the document: the new last page
                      DeletionCase{0, 0, 5, 0, 0}));  // nothing left

}  // namespace
