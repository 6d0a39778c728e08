// The pages a run takes and where they land, without a printer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "printing/PrintPlan.h"
#include "printing/PrintRange.h"

namespace {

// Page texts count from 1 and page indexes from 0, so "2" as text and 1 as current mean the same
// page. Fields not passed here keep the defaults of PrintSettings, which the tests below rely on.
PrintSettings Range(PrintRangeKind kind, const QString& text = QString(), int current = 0)
{
    PrintSettings settings;
    settings.rangeKind = kind;
    settings.rangeText = text;
    settings.currentPage = current;
    return settings;
}

// Flattens the sheets into one list, sheet by sheet and in placement order. Sheet boundaries are
// lost, so tests that care about them check sheets.size() or pass a single sheet. A blank booklet
// side has no placement and so leaves no trace here.
QList<int> PagesOf(const QList<PrintSheet>& sheets)
{
    QList<int> pages;
    for (const PrintSheet& sheet : sheets)
        for (const PrintPlacement& placement : sheet.placements)
            pages.append(placement.page);
    return pages;
}

// Sizes are in points, 72 to the inch. Letter is wider but shorter than A4, so fitting Letter on
// A4 is bound by the width: 595.28 / 612 is about 0.973, while 841.89 / 792 is above 1.
const QSizeF kA4(595.28, 841.89);
const QSizeF kLetter(612, 792);

}  // namespace

TEST(PrintRange, TheCurrentPageOrViewIsThatOnePage)
{
    for (PrintRangeKind kind : {PrintRangeKind::CurrentPage, PrintRangeKind::CurrentView}) {
        // The current page is already an index, so 4 comes back as 4 and nothing is subtracted,
        // unlike a typed "4", which would give 3.
        EXPECT_EQ(PrintRange::Pages(Range(kind, QString(), 4), 10), QList<int>{4});
        EXPECT_EQ(PrintRange::Pages(Range(kind, QString(), 0), 10), QList<int>{0});
    }
}

TEST(PrintRange, TypedRangesInPrintOrder)
{
    struct Case {
        const char* text;
        int pageCount;
        QList<int> pages;
    };
    // The results are indexes, one less than the typed numbers: "2-4,7" gives 1, 2, 3, 6. A range
    // written backwards runs backwards, a trailing comma is allowed, blanks around the dash are
    // ignored, and a page typed twice is printed twice. The last text needs all 11 pages to be
    // valid.
    const Case cases[] = {
        {"2-4,7", 10, {1, 2, 3, 6}}, {"10-8", 10, {9, 8, 7}}, {"3,", 10, {2}},
        {"1 - 3", 10, {0, 1, 2}},    {"1,1", 10, {0, 0}},     {"2,4-8,9-11", 11, {1, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(PrintRange::IsValid(QString::fromLatin1(c.text), c.pageCount)) << c.text;
        EXPECT_EQ(PrintRange::Pages(Range(PrintRangeKind::Custom, QString::fromLatin1(c.text)), c.pageCount), c.pages)
            << c.text;
    }
}

TEST(PrintRange, MalformedOrOutOfRangeTextsAreRefused)
{
    // A range that is only partly inside the document is refused whole, not cut down: with 10
    // pages both "3-12" and "12-3" fail. "0" fails because typed pages start at 1, and an empty
    // text is not a shorthand for all pages. Only a trailing comma is forgiven, not a leading or a
    // doubled one.
    for (const char* text : {"", "-3", ",3", "3-", "1,,3", "1--3", "1,-3", "11", "0", "3-12", "12-3", "a", "2;3"})
        EXPECT_FALSE(PrintRange::IsValid(QString::fromLatin1(text), 10)) << text;
    // The same text is valid for 11 pages in the test above, so validity has to be asked again
    // whenever the page count changes.
    EXPECT_FALSE(PrintRange::IsValid(QStringLiteral("2,4-8,9-11"), 10));
    // While typing, a text that is not valid yet shows every page.
    EXPECT_EQ(PrintRange::Pages(Range(PrintRangeKind::Custom, QStringLiteral("3-")), 4), (QList<int>{0, 1, 2, 3}));
}

TEST(PrintRange, OddEvenAndReverse)
{
    PrintSettings settings = Range(PrintRangeKind::Custom, QStringLiteral("1-5"));
    // Odd and even go by the numbers people read, not by the index: pages 1, 3 and 5 are indexes
    // 0, 2 and 4.
    settings.subset = PrintSubset::Odd;
    EXPECT_EQ(PrintRange::Pages(settings, 10), (QList<int>{0, 2, 4}));
    settings.subset = PrintSubset::Even;
    // Both settings apply together: the even pages of 1-5 are 2 and 4, and reversing them gives 4,
    // 2, which are indexes 3 and 1.
    settings.reverse = true;
    EXPECT_EQ(PrintRange::Pages(settings, 10), (QList<int>{3, 1}));
    // A document without pages gives an empty list, even though a range text is still set.
    EXPECT_TRUE(PrintRange::Pages(settings, 0).isEmpty());
}

TEST(PrintPlan, CopiesCollatedOrNot)
{
    // Collating has to be the default, because the first expectation runs without setting it.
    // Collated copies repeat the whole run, 0 1 2 0 1 2, and uncollated ones repeat each page in
    // place, 0 0 0 1 1 1.
    PrintSettings settings;
    settings.copies = 3;
    // One size for each page of the document. The pages list holds indexes into it, so a run of
    // fewer pages still passes the sizes of them all.
    const QList<QSizeF> sizes(3, kLetter);
    const QList<int> pages{0, 1, 2};
    EXPECT_EQ(PagesOf(PrintPlan::Build(settings, kA4, QRectF(), sizes, pages)),
              (QList<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
    settings.collate = false;
    EXPECT_EQ(PagesOf(PrintPlan::Build(settings, kA4, QRectF(), sizes, pages)),
              (QList<int>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
}

TEST(PrintPlan, TheMostCopiesTheDialogOffersAreAllPrinted)
{
    PrintSettings settings;
    settings.copies = kMaxPrintCopies;
    // One page takes one sheet a copy, so the sheet count must equal the copies. Any ceiling that
    // Build puts on its sheets must therefore not fall below kMaxPrintCopies.
    EXPECT_EQ(PrintPlan::Build(settings, kA4, QRectF(), {kLetter}, {0}).size(), kMaxPrintCopies);
}

TEST(PrintPlan, FitActualShrinkAndCustomScale)
{
    PrintSettings settings;
    const QRectF sheet(QPointF(0, 0), kA4);
    // The lambda changes the shared settings, so scale, autoRotate and centre, once set below,
    // hold for all later calls; only the size mode is chosen anew each time. value(0) yields an
    // empty sheet or placement instead of aborting when Build returns nothing, and the checks then
    // fail normally.
    auto placed = [&](PrintSizeMode mode, QSizeF page) {
        settings.sizeMode = mode;
        return PrintPlan::Build(settings, kA4, sheet, {page}, {0}).value(0).placements.value(0);
    };
    const PrintPlacement fit = placed(PrintSizeMode::Fit, kLetter);
    // The width is the tighter limit for Letter on A4, so the page fills it and is centred in the
    // height left over.
    EXPECT_NEAR(fit.rect.width(), kA4.width(), 0.01);
    EXPECT_NEAR(fit.rect.center().y(), kA4.height() / 2, 0.01);
    EXPECT_EQ(fit.quarterTurns, 0);
    EXPECT_NEAR(placed(PrintSizeMode::ActualSize, kLetter).rect.width(), 612, 0.01);
    // Shrinking never enlarges: a 100 point page keeps its size, while Letter, 612 wide on 595.28,
    // is brought down to the paper's width.
    EXPECT_NEAR(placed(PrintSizeMode::ShrinkOversized, QSizeF(100, 100)).rect.width(), 100, 0.01);
    EXPECT_NEAR(placed(PrintSizeMode::ShrinkOversized, kLetter).rect.width(), kA4.width(), 0.01);
    settings.scale = 0.5;
    EXPECT_NEAR(placed(PrintSizeMode::CustomScale, kLetter).rect.width(), 306, 0.01);
    // A landscape page turns to use portrait paper; without auto-rotate it shrinks to the width.
    const PrintPlacement turned = placed(PrintSizeMode::Fit, QSizeF(792, 612));
    EXPECT_EQ(turned.quarterTurns, 1);
    // The rect describes the page after its turn. 792 × 612 stands as 612 × 792 and then fits to
    // the full width; unturned, the scale would be only 595.28 / 792, about 0.75.
    EXPECT_NEAR(turned.rect.width(), kA4.width(), 0.01);
    settings.autoRotate = false;
    EXPECT_EQ(placed(PrintSizeMode::Fit, QSizeF(792, 612)).quarterTurns, 0);
    // Not centred: the page keeps to the top-left corner of the printable area.
    settings.centre = false;
    EXPECT_EQ(placed(PrintSizeMode::ActualSize, QSizeF(100, 100)).rect.topLeft(), QPointF(0, 0));
}

TEST(PrintPlan, SeveralPagesPerSheetInTheChosenOrder)
{
    PrintSettings settings;
    settings.sizeMode = PrintSizeMode::MultiplePerSheet;
    // Four pages on portrait paper make a grid of 2 × 2, so five pages fill one sheet and leave
    // the last page alone on a second.
    GridForPagesPerSheet(4, false, &settings.columns, &settings.rows);
    const QList<QSizeF> sizes(5, kLetter);
    const QRectF sheet(QPointF(0, 0), kA4);
    struct Case {
        PrintPageOrder order;
        QList<QPoint> cells;  // column, row of pages 1 … 4
    };
    const Case cases[] = {
        {PrintPageOrder::Across, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {PrintPageOrder::AcrossFromRight, {{1, 0}, {0, 0}, {1, 1}, {0, 1}}},
        {PrintPageOrder::Down, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {PrintPageOrder::DownFromRight, {{1, 0}, {1, 1}, {0, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        settings.order = c.order;
        const QList<PrintSheet> sheets = PrintPlan::Build(settings, kA4, sheet, sizes, {0, 1, 2, 3, 4});
        // The sizes are asserted, not just expected, because the indexing below would run past the
        // end of a shorter list.
        ASSERT_EQ(sheets.size(), 2);
        ASSERT_EQ(sheets[0].placements.size(), 4);
        EXPECT_EQ(PagesOf({sheets[1]}), QList<int>{4});
        for (int i = 0; i < 4; ++i) {
            const QPointF centre = sheets[0].placements[i].rect.center();
            // Works the cell back from where the page landed: a centre right of the middle is
            // column 1, one below it is row 1. This holds only for a grid of two by two.
            const QPoint cell(centre.x() > kA4.width() / 2 ? 1 : 0, centre.y() > kA4.height() / 2 ? 1 : 0);
            EXPECT_EQ(cell, c.cells[i]) << "order " << static_cast<int>(c.order) << " page " << i + 1;
            // Half of A4 is 297.64 points wide, and Letter in such a cell is bound by the width.
            // Without a gap it would be exactly that wide, so the strict comparison shows that
            // space is kept between the cells.
            EXPECT_LT(sheets[0].placements[i].rect.width(), kA4.width() / 2);
        }
    }
}

TEST(PrintPlan, ReversedSheetsKeepTheirOwnOrder)
{
    PrintSettings settings;
    settings.sizeMode = PrintSizeMode::MultiplePerSheet;
    settings.columns = 2;
    settings.rows = 2;
    // Reversing is split between two places. With several pages a sheet, PrintRange::Pages leaves
    // the page order alone and PrintPlan::Build turns round the finished sheets. Reversing in
    // both, or only in the page list, would make each sheet read backwards.
    settings.reverse = true;
    const QList<int> pages = PrintRange::Pages(settings, 7);
    EXPECT_EQ(pages, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    const QList<PrintSheet> sheets = PrintPlan::Build(settings, kA4, QRectF(), QList<QSizeF>(7, kLetter), pages);
    ASSERT_EQ(sheets.size(), 2);
    // Seven pages make the sheets 0 to 3 and 4 to 6; turned round, the part-filled sheet comes
    // first. Reversed pages would have begun with 6, 5, 4, 3.
    EXPECT_EQ(PagesOf({sheets[0]}), (QList<int>{4, 5, 6}));
    EXPECT_EQ(PagesOf({sheets[1]}), (QList<int>{0, 1, 2, 3}));
}

TEST(PrintPlan, PagesPerSheetGrids)
{
    struct Case {
        int pages;
        bool landscape;
        int columns, rows;
    };
    // Landscape swaps columns and rows: six pages are 2 × 3 on portrait paper and 3 × 2 on
    // landscape. Square grids stay the same.
    const Case cases[] = {{2, false, 1, 2}, {2, true, 2, 1}, {4, false, 2, 2}, {6, false, 2, 3},
                          {6, true, 3, 2},  {9, true, 3, 3}, {16, false, 4, 4}};
    for (const Case& c : cases) {
        // Starting from zero makes an output that is never written fail the checks.
        int columns = 0, rows = 0;
        GridForPagesPerSheet(c.pages, c.landscape, &columns, &rows);
        EXPECT_EQ(columns, c.columns) << c.pages << " landscape " << c.landscape;
        EXPECT_EQ(rows, c.rows) << c.pages << " landscape " << c.landscape;
    }
}

TEST(PrintPlan, BordersAreAskedForEveryPageOfTheGrid)
{
    // Columns and rows keep their defaults, so the default grid must hold at least two pages for
    // both to land on one sheet.
    PrintSettings settings;
    settings.sizeMode = PrintSizeMode::MultiplePerSheet;
    settings.pageBorders = true;
    const QList<PrintSheet> sheets = PrintPlan::Build(settings, kA4, QRectF(), QList<QSizeF>(2, kLetter), {0, 1});
    ASSERT_EQ(sheets.size(), 1);
    for (const PrintPlacement& placement : sheets[0].placements)
        EXPECT_TRUE(placement.border);
}

TEST(PrintPlan, BookletSidesPairThePagesSoThatTheFoldedSheetsReadInOrder)
{
    struct Case {
        int pages;
        bool leftBinding;
        int sides;
        QList<int> order;  // 1-based pages, 0 a blank side
    };
    // Each two entries are the left and right half of one sheet side, fronts and backs
    // alternating. Eight pages pair up to a sum of 9: 1 8, 7 2, 3 6, 5 4; left binding swaps the
    // halves. Five pages are filled up to eight, so 6, 7 and 8 become blanks. Sides 0 gives both
    // faces, 1 the fronts (1 -, 3 -) and 2 the backs (- 2, 5 4). A single page takes one side with
    // a blank, not four.
    const Case cases[] = {
        {8, false, 0, {1, 8, 7, 2, 3, 6, 5, 4}},
        {8, true, 0, {8, 1, 2, 7, 6, 3, 4, 5}},
        {5, false, 0, {1, 0, 0, 2, 3, 0, 5, 4}},
        {5, false, 1, {1, 0, 3, 0}},
        {5, false, 2, {0, 2, 5, 4}},
        {1, false, 0, {1, 0}},
        {1, true, 0, {0, 1}},
        {0, true, 0, {}},
    };
    for (const Case& c : cases) {
        QList<int> pages;
        for (int i = 0; i < c.pages; ++i)
            pages.append(i);
        QList<int> expected;
        // Taking one off also turns the 0 of a blank side into -1, the value BookletOrder uses for
        // it.
        for (int page : c.order)
            expected.append(page - 1);
        EXPECT_EQ(PrintPlan::BookletOrder(pages, c.leftBinding, c.sides), expected)
            << c.pages << " pages, left " << c.leftBinding << ", sides " << c.sides;
    }
}

TEST(PrintPlan, ABookletSheetHoldsTwoPagesAndLeavesBlankSidesEmpty)
{
    PrintSettings settings;
    settings.sizeMode = PrintSizeMode::Booklet;
    settings.bookletLeftBinding = false;
    const QSizeF landscape(841.89, 595.28);
    const QList<PrintSheet> sheets =
        PrintPlan::Build(settings, landscape, QRectF(), QList<QSizeF>(3, kLetter), {0, 1, 2});
    ASSERT_EQ(sheets.size(), 2);  // 3 pages and a blank: 1 4 | 3 2
    // The fourth page is only filling and gets no placement, so page 1 stands alone, in the left
    // half because the binding is not on the left.
    ASSERT_EQ(sheets[0].placements.size(), 1);
    EXPECT_EQ(sheets[0].placements[0].page, 0);
    EXPECT_LT(sheets[0].placements[0].rect.right(), landscape.width() / 2);
    ASSERT_EQ(sheets[1].placements.size(), 2);
    EXPECT_EQ(sheets[1].placements[0].page, 2);
    EXPECT_EQ(sheets[1].placements[1].page, 1);
    EXPECT_GT(sheets[1].placements[1].rect.left(), landscape.width() / 2);
}

TEST(PrintPlan, PosterTilesOverlapAndCoverTheEnlargedPage)
{
    PrintSettings settings;
    settings.sizeMode = PrintSizeMode::Poster;
    // The overlap is set to zero so that the tiles come out even; any overlap would need a third
    // tile each way.
    settings.posterOverlap = 0;
    settings.centre = false;
    const QRectF sheet(QPointF(0, 0), kLetter);
    // A page the size of the paper at 200 % needs 2 × 2 tiles; three pages need 12 sheets.
    settings.posterScale = 2.0;
    QList<PrintSheet> sheets = PrintPlan::Build(settings, kLetter, sheet, {kLetter}, {0});
    ASSERT_EQ(sheets.size(), 4);
    // The rect is the whole enlarged page, 1224 × 1584, moved so that this tile's part falls on
    // the paper; the clip then cuts out that part. The next column is therefore one tile width to
    // the left, and tiles run along a row before the next row starts.
    EXPECT_EQ(sheets[1].placements[0].rect, QRectF(-612, 0, 1224, 1584)) << "second tile of the first row";
    EXPECT_EQ(sheets[2].placements[0].rect, QRectF(0, -792, 1224, 1584)) << "first tile of the second row";
    EXPECT_EQ(sheets[3].placements[0].clip, sheet);
    EXPECT_EQ(PrintPlan::Build(settings, kLetter, sheet, QList<QSizeF>(3, kLetter), {0, 1, 2}).size(), 12);
    settings.posterScale = 1.0;
    EXPECT_EQ(PrintPlan::Build(settings, kLetter, sheet, {kLetter}, {0}).size(), 1);
    // With an overlap each tile moves on by its width less the overlap.
    settings.posterScale = 2.0;
    settings.posterOverlap = 36;
    sheets = PrintPlan::Build(settings, kLetter, sheet, {kLetter}, {0});
    ASSERT_EQ(sheets.size(), 9);  // (1224 - 36) / (612 - 36) rounds up to 3 each way
    EXPECT_EQ(sheets[1].placements[0].rect.left(), -(612 - 36));
    // A page that fits the paper stays one tile at 100 % when only large pages are tiled.
    settings.tileLargePagesOnly = true;
    settings.posterOverlap = 0;
    sheets = PrintPlan::Build(settings, kLetter, sheet, {kLetter, QSizeF(1224, 792)}, {0, 1});
    // Eight tiles also mean that the page was not turned: standing upright it would need 3 × 4.
    ASSERT_EQ(sheets.size(), 1 + 4 * 2);  // the large page at 200 %: 2448 × 1584 on 612 × 792
    EXPECT_EQ(sheets[0].placements[0].rect.size(), kLetter);
}

TEST(PrintPlan, PosterCutMarksKeepAFrameFree)
{
    PrintSettings settings;
    settings.sizeMode = PrintSizeMode::Poster;
    settings.posterCutMarks = true;
    const QRectF sheet(QPointF(0, 0), kLetter);
    const QList<PrintSheet> sheets = PrintPlan::Build(settings, kLetter, sheet, {kLetter}, {0});
    ASSERT_FALSE(sheets.isEmpty());
    // The marks take a frame of 14.4 points, a fifth of an inch, from every edge. The tile shrinks
    // to 583.2 × 763.2, so labels or marks can raise the number of sheets.
    EXPECT_EQ(sheets[0].placements[0].clip, sheet.adjusted(14.4, 14.4, -14.4, -14.4));
    EXPECT_EQ(sheets[0].marks.size(), 8) << "two strokes at each corner";
    for (const QLineF& mark : sheets[0].marks)
        EXPECT_TRUE(sheet.contains(mark.p2())) << "marks stay on the paper";
}

TEST(PrintPlan, PosterLabelsNameTheTileThePageAndTheDocument)
{
    PrintSettings settings;
    settings.sizeMode = PrintSizeMode::Poster;
    settings.posterLabels = true;
    settings.posterOverlap = 0;
    const QRectF sheet(QPointF(0, 0), kLetter);
    // Labels keep the same frame free as cut marks.
    const QList<PrintSheet> sheets = PrintPlan::Build(settings, kLetter, sheet, {kLetter, kLetter}, {0, 1});
    ASSERT_EQ(sheets.size(), 18);  // 1224 × 1584 on 583.2 × 763.2 tiles: 3 × 3 each
    EXPECT_EQ(sheets[0].placements[0].clip, sheet.adjusted(14.4, 14.4, -14.4, -14.4));
    // The second page's tiles follow the nine of the first, so index 10 is its second tile: column
    // 1, row 0, item 1, all counted from zero.
    const PrintSheet& second = sheets[9 + 1];
    EXPECT_EQ(second.tileColumn, 1);
    EXPECT_EQ(second.tileRow, 0);
    EXPECT_EQ(second.tileItem, 1);
    EXPECT_TRUE(sheet.contains(second.labelAt));
    EXPECT_LT(second.labelAt.y(), 14.4) << "the label stays in the frame above the tile";
    const QDateTime at(QDate(2025, 3, 12), QTime(9, 5, 7));
    // The label counts from 1 and names the column before the row, so column 1, row 0 reads (2,1)
    // and item 1 reads -2-. Date and time parts have no leading zeros. The time is passed in,
    // which keeps the text the same on each run.
    EXPECT_EQ(PrintPlan::TileLabel(second, QStringLiteral("name.pdf"), at),
              QStringLiteral("(2,1) -2- name.pdf 2025-3-12 9:5:7"));
}

TEST(PrintPlan, HostileSizesNeverGiveNegativeOrEndlessSheets)
{
    struct Case {
        const char* what;
        PrintSizeMode mode;
        QSizeF paper;
        QSizeF page;
        double overlap;
        bool marks;
    };
    // Each case would upset a plain calculation. A page without size means dividing by zero, an
    // overlap of 500 on 144 points of paper would step backwards, and frames of 14.4 on both edges
    // leave less than nothing of 20 points.
    const Case cases[] = {
        {"a page without size", PrintSizeMode::Fit, kLetter, QSizeF(0, 0), 0, false},
        {"a page without height", PrintSizeMode::Poster, kLetter, QSizeF(612, 0), 0, false},
        {"paper without size", PrintSizeMode::Fit, QSizeF(0, 0), kLetter, 0, false},
        {"an overlap larger than the paper", PrintSizeMode::Poster, QSizeF(144, 144), kLetter, 500, false},
        {"marks wider than the paper", PrintSizeMode::Poster, QSizeF(20, 20), kLetter, 0, true},
        {"a grid on paper too small for its gaps", PrintSizeMode::MultiplePerSheet, QSizeF(10, 10), kLetter, 0, false},
        {"a booklet on paper without size", PrintSizeMode::Booklet, QSizeF(0, 0), kLetter, 0, false},
    };
    for (const Case& c : cases) {
        PrintSettings settings;
        settings.sizeMode = c.mode;
        settings.posterOverlap = c.overlap;
        settings.posterCutMarks = c.marks;
        settings.posterLabels = c.marks;
        settings.columns = 4;
        settings.rows = 4;
        const QList<PrintSheet> sheets =
            PrintPlan::Build(settings, c.paper, QRectF(QPointF(0, 0), c.paper), {c.page, c.page}, {0, 1});
        // No sheets at all is an acceptable answer here; the bound only catches a tile count that
        // runs away.
        EXPECT_LT(sheets.size(), 1000) << c.what;
        for (const PrintSheet& sheet : sheets)
            for (const PrintPlacement& placement : sheet.placements) {
                // The finite check is needed beside the comparison, because infinity is also
                // greater than zero.
                EXPECT_TRUE(std::isfinite(placement.rect.width()) && placement.rect.width() > 0) << c.what;
                EXPECT_TRUE(std::isfinite(placement.rect.height()) && placement.rect.height() > 0) << c.what;
                EXPECT_TRUE(std::isfinite(placement.rect.left()) && std::isfinite(placement.rect.top())) << c.what;
            }
        EXPECT_GE(PrintPlan::SheetScale(sheets.value(0), {c.page, c.page}), 0) << c.what;
    }
}

TEST(PrintPlan, TheQueueIsAskedForTheChosenSides)
{
    struct Case {
        PrintSizeMode mode;
        int duplex;
        int bookletSides;
        const char* sides;
    };
    // The texts are the print system's own keywords for its sides option, so they must match to
    // the letter. Duplex 1 is one-sided, 2 turns over the long edge and 3 over the short one.
    // Booklet sides 1 and 2 print only fronts or only backs, so each sheet gets one face in that
    // run and duplex 3 is overruled.
    const Case cases[] = {
        {PrintSizeMode::Fit, 1, 0, "one-sided"},
        {PrintSizeMode::Fit, 2, 0, "two-sided-long-edge"},
        {PrintSizeMode::MultiplePerSheet, 3, 0, "two-sided-short-edge"},
        // A booklet turns over the short edge whatever the duplex box said before.
        {PrintSizeMode::Booklet, 2, 0, "two-sided-short-edge"},
        {PrintSizeMode::Booklet, 1, 0, "two-sided-short-edge"},
        {PrintSizeMode::Booklet, 3, 1, "one-sided"},
        {PrintSizeMode::Booklet, 2, 2, "one-sided"},
    };
    for (const Case& c : cases) {
        PrintSettings settings;
        settings.sizeMode = c.mode;
        settings.duplex = c.duplex;
        settings.bookletSides = c.bookletSides;
        EXPECT_EQ(PrintPlan::SidesFor(settings), QString::fromLatin1(c.sides)) << c.sides;
    }
}

TEST(PrintPlan, TheSheetScaleIsThatOfItsFirstPage)
{
    PrintSettings settings;
    settings.sizeMode = PrintSizeMode::ActualSize;
    const QRectF sheet(QPointF(0, 0), kA4);
    QList<PrintSheet> sheets = PrintPlan::Build(settings, kA4, sheet, {kLetter}, {0});
    EXPECT_DOUBLE_EQ(PrintPlan::SheetScale(sheets.value(0), {kLetter}), 1.0);
    settings.sizeMode = PrintSizeMode::CustomScale;
    // 0.875 is exact in binary, so the scale worked back from the placed size can be compared
    // closely.
    settings.scale = 0.875;
    sheets = PrintPlan::Build(settings, kA4, sheet, {kLetter}, {0});
    EXPECT_DOUBLE_EQ(PrintPlan::SheetScale(sheets.value(0), {kLetter}), 0.875);
    // A turned page is measured the way it stands on the sheet.
    settings.sizeMode = PrintSizeMode::Fit;
    sheets = PrintPlan::Build(settings, kA4, sheet, {QSizeF(842, 595)}, {0});
    // Turned, the page measures 595 × 842 and the scale is about 841.89 / 842. Measured unturned,
    // its width would be set against 842 and give about 0.71.
    EXPECT_NEAR(PrintPlan::SheetScale(sheets.value(0), {QSizeF(842, 595)}), 1.0, 0.01);
    // A sheet without placements has no first page to measure, and 0 says so.
    EXPECT_EQ(PrintPlan::SheetScale(PrintSheet(), {kLetter}), 0);
}

TEST(PrintPlan, TheSheetsAreThePagesOnlyWhenEachPageStandsAloneAsItIs)
{
    const QSizeF kA4Paper(595, 842);  // A4 in whole points, as the print system gives it
    const QList<QSizeF> book{kLetter, kLetter, kLetter};
    struct Case {
        const char* what;
        // Changes the default settings for one case. An empty function keeps the defaults, and the
        // case names count on those being a plain fitted run of all pages.
        std::function<void(PrintSettings&)> choose;
        QSizeF paper;
        QList<QSizeF> pages;
        bool thePages;
    };
    // The answer is true only if the sheets match the document page for page. A fraction of a
    // point in size is let through, a whole point is not. Copies, reversing, odd pages and a range
    // leave each sheet looking like a page but change which pages come, how often or in what
    // order. Larger paper fails even at actual size.
    const Case cases[] = {
        {"actual size on the pages' paper", [](PrintSettings& s) { s.sizeMode = PrintSizeMode::ActualSize; }, kLetter,
         book, true},
        {"fitted to paper of the pages' size", [](PrintSettings&) {}, kLetter, book, true},
        {"A4 pages on A4 paper a fraction of a point smaller", [](PrintSettings&) {}, kA4Paper, {kA4, kA4}, true},
        {"fitted to other paper", [](PrintSettings&) {}, kA4Paper, book, false},
        {"actual size on larger paper",
         [](PrintSettings& s) { s.sizeMode = PrintSizeMode::ActualSize; }, QSizeF(612, 1008), book, false},
        {"a page a point smaller than its paper", [](PrintSettings& s) { s.sizeMode = PrintSizeMode::ActualSize; },
         kLetter, {kLetter, QSizeF(611, 792), kLetter}, false},
        {"custom scale", [](PrintSettings& s) { s.sizeMode = PrintSizeMode::CustomScale, s.scale = 0.9; }, kLetter,
         book, false},
        {"two copies", [](PrintSettings& s) { s.copies = 2; }, kLetter, book, false},
        {"reversed", [](PrintSettings& s) { s.reverse = true; }, kLetter, book, false},
        {"odd pages", [](PrintSettings& s) { s.subset = PrintSubset::Odd; }, kLetter, book, false},
        {"a range", [](PrintSettings& s) { s.rangeKind = PrintRangeKind::Custom, s.rangeText = "1-2"; }, kLetter, book,
         false},
        {"turned onto portrait paper", [](PrintSettings&) {}, kLetter, {QSizeF(792, 612)}, false},
        {"one page a sheet in a grid of one, framed",
         [](PrintSettings& s) {
             s.sizeMode = PrintSizeMode::MultiplePerSheet, s.columns = 1, s.rows = 1, s.pageBorders = true;
         },
         kLetter, book, false},
        {"a poster of tiles at 100 %",
         [](PrintSettings& s) { s.sizeMode = PrintSizeMode::Poster, s.posterScale = 1.0, s.posterCutMarks = true; },
         kLetter, book, false},
    };
    for (const Case& c : cases) {
        PrintSettings settings;
        c.choose(settings);
        // The whole paper is given as the printable area, so no margin shrinks a page and the
        // differences come from the chosen settings alone.
        const QList<PrintSheet> sheets = PrintPlan::Build(settings, c.paper, QRectF(QPointF(0, 0), c.paper), c.pages,
                                                          PrintRange::Pages(settings, c.pages.size()));
        EXPECT_EQ(PrintPlan::SheetsAreThePages(sheets, c.paper, c.pages), c.thePages) << c.what;
    }
    // Paper by page size: each sheet's own paper counts, not the run's.
    PrintSettings settings;
    QList<PrintSheet> sheets = PrintPlan::Build(settings, kA4Paper, QRectF(QPointF(0, 0), kA4Paper), book, {0, 1, 2});
    EXPECT_FALSE(PrintPlan::SheetsAreThePages(sheets, kA4Paper, book));
    sheets = PrintPlan::Build(settings, kLetter, QRectF(QPointF(0, 0), kLetter), book, {0, 1, 2});
    // Build was told Letter here, and the check is then asked with A4 as the run's paper. It must
    // still say yes, because the paper set on each sheet goes before the argument.
    for (PrintSheet& sheet : sheets)
        sheet.paper = kLetter;
    EXPECT_TRUE(PrintPlan::SheetsAreThePages(sheets, kA4Paper, book));
    // No sheets at all counts as no, although a plain loop looking for a sheet that differs would
    // find none and say yes.
    EXPECT_FALSE(PrintPlan::SheetsAreThePages({}, kLetter, {}));
}
