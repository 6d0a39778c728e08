// The chosen pages as text and back.
#include <gtest/gtest.h>

#include "navigation/PageRuns.h"

TEST(PageRuns, PlaceholderBuilds)
{
    EXPECT_EQ(PageRuns::BuildSelectedPagesText({0, 1, 2, 4}, -1), QStringLiteral("1-3,5,"));
}
