// The crop dialog's arithmetic: units, the pages a range text names, the margins that may crop a
// page, and the preview's mapping of a page turned by quarter turns.
#include <gtest/gtest.h>

#include <cmath>

#include "pages/CropGeometry.h"
#include "pages/CropPageList.h"
#include "pages/CropUnits.h"

namespace {

TEST(CropUnits, InchesCentimetresAndMillimetresConvertAmongEachOther)
{
    // The target unit comes before the source unit: this turns 1 inch into 2.54 centimetres.
    EXPECT_DOUBLE_EQ(CropUnits::Convert(1.0, CropUnits::kCentimetre, CropUnits::kInch), 2.54);
    EXPECT_DOUBLE_EQ(CropUnits::Convert(1.0, CropUnits::kMillimetre, CropUnits::kInch), 25.4);
    EXPECT_DOUBLE_EQ(CropUnits::Convert(25.4, CropUnits::kInch, CropUnits::kMillimetre), 1.0);
    EXPECT_DOUBLE_EQ(CropUnits::Convert(3.0, CropUnits::kMillimetre, CropUnits::kCentimetre), 30.0);
    EXPECT_DOUBLE_EQ(CropUnits::Convert(7.0, 34067, CropUnits::kInch), 7.0) << "an unknown unit changes nothing";
    // 25.4 mm is one inch, and an inch is 72 points.
    EXPECT_DOUBLE_EQ(CropUnits::ToPoints(25.4, CropUnits::kMillimetre), 72.0);
    EXPECT_DOUBLE_EQ(CropUnits::FromPoints(72.0, CropUnits::kCentimetre), 2.54);
}

struct PageListCase {
    // When set, the text is not consulted: the "nonsense" row still yields pages.
    bool all;
    const char* text;
    // Filters by the page number as typed, counted from one, not by the zero-based index: odd
    // pages of "1,3,5,7-10" are 1, 3, 5, 7 and 9, so the indices are 0, 2, 4, 6 and 8.
    int subset;
    QList<int> pages;  // zero-based; empty with ok false for a refusal
    bool ok;
};

class CropPageListTest : public testing::TestWithParam<PageListCase> {};

TEST_P(CropPageListTest, ARangeTextNamesItsPagesOrIsRefused)
{
    const PageListCase& c = GetParam();
    // Each case runs against a document of ten pages, which is why "11" and "9-11" are refused.
    const CropPageList::Result result = CropPageList::Build(c.all, QString::fromUtf8(c.text), c.subset, 10);
    EXPECT_EQ(result.ok, c.ok) << c.text;
    EXPECT_EQ(result.pages, c.pages) << c.text;
    if (!c.ok) {
        // Asks for null rather than empty, because the piece at fault may itself be an empty text,
        // as between the commas of "1,,3".
        EXPECT_FALSE(result.badPiece.isNull());
    }
}

using CropPageList::kAllOfRange;
using CropPageList::kEvenOnly;
using CropPageList::kOddOnly;

// A trailing comma and blanks around numbers are accepted, but an empty piece in the middle is
// not. One bad piece refuses the whole text: "9-11" gives no pages at all, although 9 and 10
// exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, CropPageListTest,
    testing::Values(PageListCase{false, "7-10", kAllOfRange, {6, 7, 8, 9}, true},
                    PageListCase{false, "1,3,5,7-10", kAllOfRange, {0, 2, 4, 6, 7, 8, 9}, true},
                    PageListCase{false, "1,3,5,7-10", kOddOnly, {0, 2, 4, 6, 8}, true},
                    PageListCase{false, "1,3,5,7-10", kEvenOnly, {7, 9}, true},
                    PageListCase{false, "3,", kAllOfRange, {2}, true},
                    PageListCase{false, " 2 , 5 - 7 ", kAllOfRange, {1, 4, 5, 6}, true},
                    PageListCase{true, "nonsense", kEvenOnly, {1, 3, 5, 7, 9}, true},
                    PageListCase{false, "0", kAllOfRange, {}, false},
                    PageListCase{false, "11", kAllOfRange, {}, false},
                    PageListCase{false, "9-11", kAllOfRange, {}, false},
                    PageListCase{false, "1,,3", kAllOfRange, {}, false},
                    PageListCase{false, "", kAllOfRange, {}, false},
                    PageListCase{false, "x", kAllOfRange, {}, false},
                    PageListCase{false, "5-3", kAllOfRange, {}, false},
                    PageListCase{false, "1-2-3", kAllOfRange, {}, false}));

TEST(CropGeometry, MarginsAreMeasuredAgainstThePageBoxAndAnUnsetCropBoxIsThePage)
{
    const FloatRect page{0, 0, 612, 792};
    EXPECT_EQ(CropGeometry::MarginsOf(page, {72, 72, 540, 720}), (CropMargins{72, 72, 72, 72}));
    // A box of all zeros stands for a crop box that was never set; measured literally, it would
    // give margins as large as the page.
    EXPECT_EQ(CropGeometry::MarginsOf(page, {0, 0, 0, 0}), (CropMargins{0, 0, 0, 0}));
    // Margins are listed top, bottom, left, right, but a rectangle left, bottom, right, top. So
    // left is 30, bottom 20, right 612 - 40 = 572 and top 792 - 10 = 782.
    const FloatRect box = CropGeometry::CropBoxFrom(page, {10, 20, 30, 40});
    EXPECT_EQ(box, (FloatRect{30, 20, 572, 782}));
}

TEST(CropGeometry, MarginsThatLeaveAnEmptyOrInvertedBoxAreRefused)
{
    const FloatRect page{0, 0, 612, 792};
    EXPECT_TRUE(CropGeometry::LeavesPage(page, {100, 100, 100, 100}));
    // 306 + 306 uses up the full width of 612; a box of zero width counts as empty.
    EXPECT_FALSE(CropGeometry::LeavesPage(page, {0, 0, 306, 306})) << "no width left";
    EXPECT_FALSE(CropGeometry::LeavesPage(page, {500, 400, 0, 0})) << "top passes bottom";
    // A negative margin would push the box out past the page's edge.
    EXPECT_FALSE(CropGeometry::LeavesPage(page, {-1, 0, 0, 0}));
    // Comparisons with NaN are false, so a test that only looks for crossed edges would let it
    // through.
    EXPECT_FALSE(CropGeometry::LeavesPage(page, {std::nan(""), 0, 0, 0}));
}

TEST(CropGeometry, ThePreviewShowsThePageTurnedAndMapsBackExactly)
{
    const FloatRect page{0, 0, 600, 800};
    // Upright, in a wide area: the height fills it and the page is centred across.
    const CropGeometry::CPreviewMapping upright(page, 0, QRectF(8, 8, 400, 400));
    // The scale is 400 / 800 = 0.5, so the page is 300 wide and starts at 8 + (400 - 300) / 2 =
    // 58.
    EXPECT_EQ(upright.PageRect(), QRectF(58, 8, 300, 400));
    EXPECT_EQ(upright.ToPixels(page), upright.PageRect());
    // A quarter turn clockwise: the page's top side is shown on the right.
    const CropGeometry::CPreviewMapping turned(page, 1, QRectF(0, 0, 800, 600));
    EXPECT_EQ(turned.ToPixels(page), turned.PageRect());
    // Only the top margin is set, so in the turned view only the right edge may move inward.
    const QRectF cropped = turned.ToPixels(CropGeometry::CropBoxFrom(page, {100, 0, 0, 0}));
    EXPECT_EQ(cropped.left(), turned.PageRect().left());
    EXPECT_LT(cropped.right(), turned.PageRect().right());
    for (int turns = 0; turns < 4; ++turns) {
        // In a square area the longer side of 800 limits the scale to 300 / 800 at every turn,
        // which leaves a centred gap that the way back must take off again.
        const CropGeometry::CPreviewMapping m(page, turns, QRectF(0, 0, 300, 300));
        const QPointF back = m.ToPage(m.ToPixels(123, 456));
        EXPECT_NEAR(back.x(), 123, 1e-6) << turns;
        EXPECT_NEAR(back.y(), 456, 1e-6) << turns;
        // Four different margins, so that a side mistaken for another after a turn shows up as a
        // wrong number.
        const CropMargins margins{10, 20, 30, 40};
        const CropMargins read = m.MarginsOfPixels(m.ToPixels(CropGeometry::CropBoxFrom(page, margins)));
        EXPECT_NEAR(read.top, 10, 1e-3) << turns;
        EXPECT_NEAR(read.right, 40, 1e-3) << turns;
    }
}

}  // namespace
