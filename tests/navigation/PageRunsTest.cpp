// The chosen pages as text and back, and the order deletions run in.
#include <gtest/gtest.h>

#include "navigation/PageRuns.h"

using namespace PageRuns;

TEST(PageRuns, SelectionTextJoinsAscendingRunsEachEndedByAComma)
{
    struct Case {
        QList<int> selection;
        int focused;
        const char* text;
    };
    const Case cases[] = {
        {{}, -1, ""},
        {{}, 2, "3,"},
        {{0}, -1, "1,"},
        {{0, 1, 2, 4}, -1, "1-3,5,"},
        {{5, 1, 2, 3}, 0, "2-4,6,"},
        {{3, 3, 1}, -1, "2,4,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildSelectedPagesText(c.selection, c.focused), QString::fromUtf8(c.text)) << c.text;
}

TEST(PageRuns, TextParsesIntoRunsAsTyped)
{
    EXPECT_EQ(ParsePageRuns(QStringLiteral("2,4-5,")), (QList<PageRun>{{1, 1}, {3, 2}}));
    EXPECT_EQ(ParsePageRuns(QStringLiteral(",2,")), QList<PageRun>{});
    EXPECT_EQ(ParsePageRuns(QStringLiteral("2,7")), (QList<PageRun>{{1, 1}}));  // after the last comma: ignored
    EXPECT_EQ(TrimRange(QStringLiteral("-1-3,5,,-")), QStringLiteral("1-3,5,"));
}

TEST(PageRuns, ChosenPagesAreSortedUniqueAndInsideTheDocument)
{
    // Runs typed in any order, overlapping, beyond the end or before the start.
    const QList<PageRun> runs = ParsePageRuns(QStringLiteral("5,2-3,3,99,0,-2,"));
    EXPECT_EQ(NormalisedPages(runs, 6), (QList<int>{1, 2, 4}));
}

TEST(PageRuns, DeletionRunsGoFromTheHighestPageDown)
{
    EXPECT_EQ(RunsFromHighest({1, 2, 4, 7, 8, 9}), (QList<PageRun>{{7, 3}, {4, 1}, {1, 2}}));
    EXPECT_TRUE(RunsFromHighest({}).isEmpty());
}
