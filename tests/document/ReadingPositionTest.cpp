// The reading-position record: what is stored, and when a stored place is used again.
#include "document/view/ReadingPosition.h"

#include "services/ViewHistoryList.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadingPositionTest, StoredPlaceComesBackForTheSamePath)
{
    CViewHistoryList history;
    CReadingPosition position(history);
    // Each field gets a different value, so two fields mixed up on the way in or out would fail a
    // check. Page 5 lies within the 10 pages passed to Lookup.
    position.Store("/tmp/a.pdf", ReadingPlace{5, 12.5f, 700.0f, 1.5f, 3, 2});
    ReadingPlace place;
    ASSERT_TRUE(position.Lookup("/tmp/a.pdf", 10, &place));
    EXPECT_EQ(place.page, 5);
    EXPECT_FLOAT_EQ(place.x, 12.5f);
    EXPECT_FLOAT_EQ(place.y, 700.0f);
    EXPECT_FLOAT_EQ(place.zoom, 1.5f);
    EXPECT_EQ(place.layoutMode, 3);
    EXPECT_EQ(place.layoutFlag, 2);
    EXPECT_FALSE(position.Lookup("/tmp/A.pdf", 10, &place));  // paths compare with letter case
}

TEST(ReadingPositionTest, DocumentWithoutPathStoresNothing)
{
    CViewHistoryList history;
    // The check is made on the history, which outlives the temporary that writes to it.
    CReadingPosition(history).Store(QString(), ReadingPlace{});
    EXPECT_EQ(history.Count(), 0);
}

// One stored page against a document's page count; the last field is not looked at when usable is
// false.
struct PageCase {
    int storedPage;
    int pageCount;
    bool usable;
    int page;
};

class ReadingPositionPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(ReadingPositionPageTest, PageIsValidBeforeItReachesTheViewer)
{
    const auto c = GetParam();
    CViewHistoryList history;
    CViewHistoryItem item;
    // The item goes straight into the history, bypassing Store, so Lookup alone has to cope with
    // the page number.
    item.filePath = "/tmp/b.pdf";
    item.page = c.storedPage;
    history.Add(item);
    ReadingPlace place;
    EXPECT_EQ(CReadingPosition(history).Lookup("/tmp/b.pdf", c.pageCount, &place), c.usable);
    if (c.usable) {
        EXPECT_EQ(place.page, c.page);
    }
}

// Page numbers start at 0, so 4 pages end at 3. A negative page is raised to 0, page 3 is kept,
// page 4 is refused, and an empty document has no usable page, not even 0.
INSTANTIATE_TEST_SUITE_P(Pages, ReadingPositionPageTest,
                         ::testing::Values(PageCase{-3, 4, true, 0}, PageCase{3, 4, true, 3},
                                           PageCase{4, 4, false, 0},  // the file shrank since
                                           PageCase{0, 0, false, 0}));

}  // namespace
