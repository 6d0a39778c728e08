/*
 * Checks what a loaded text page answers about its characters: their text, boxes, direction, the
 * character at a point, word limits and the rectangles of a range. Each test first calls Open with
 * a small content stream and then compares the answers with positions known from that stream.
 * Indexes count characters, with a line end as one, and coordinates are in page space with y
 * pointing up. The later tests cover pages without text, bad arguments, and text pages loaded late
 * or from an unparsed page.
 */
#include <cmath>

#include "TextPageFixtures.h"

namespace orvend::test {
namespace {

// The four lines are joined by three line ends, and none follows the last line.
const char* const kTwoParagraphText = "The quick brown fox. Jumps over\r\nthe lazy dog! Does it sleep?\r\n"
                                      "Second paragraph here.\r\nIt has two lines.";

// Turns the two corners into a rectangle in the order left, bottom, right, top. The upper left
// corner supplies left and top, the lower right one supplies right and bottom.
FloatRect Box(IPD_TextPage* text, int index)
{
    PointF upperLeft{-1, -1}, lowerRight{-1, -1};
    EXPECT_EQ(0, text->GetCharBox(index, &upperLeft, &lowerRight));
    return FloatRect{upperLeft.x, lowerRight.y, lowerRight.x, upperLeft.y};
}

PointF Middle(const FloatRect& r)
{
    return PointF{(r.left + r.right) / 2, (r.bottom + r.top) / 2};
}

// Both ends are inclusive. Null becomes a visible marker, because a std::string cannot be built
// from null and an empty string would hide the difference.
std::string Range(IPD_TextPage* text, int first, int last)
{
    const char* s = text->GetTextRange(first, last);
    return s ? s : "<null>";
}

// Text drawn wholly off the page (beyond its right edge, below its bottom) is not the page's text;
// a word that starts on the page and runs off it keeps its letters on the page.
TEST_F(TextPageTest, TextOffThePageIsLeftOut)
{
    // The page is 612 wide and 792 high, so x = 700 and y = -40 lie wholly outside. In Helvetica
    // 12, "Edg" is about 21.3 wide and ends near 611.3, while the next "e" crosses the edge; the
    // test leaves that letter open.
    ASSERT_TRUE(Open(TextLine(72, 700, "Inside") + TextLine(700, 600, "Beyond") + TextLine(72, -40, "Below") +
                     TextLine(590, 500, "Edgewise")));
    const std::string text = AllText();
    EXPECT_NE(std::string::npos, text.find("Inside"));
    EXPECT_EQ(std::string::npos, text.find("Beyond"));
    EXPECT_EQ(std::string::npos, text.find("Below"));
    EXPECT_NE(std::string::npos, text.find("Edg"));
}

TEST_F(TextPageTest, ReadsTheCharactersInReadingOrderWithOneCharacterPerLineEnd)
{
    ASSERT_TRUE(Open(TwoParagraphContent()));
    EXPECT_EQ(kTwoParagraphText, AllText());
    // 31 + 28 + 22 + 17 characters of text and three line ends.
    EXPECT_EQ(101, Text()->CountChars());
    // Index 31 is the first line end: one character that reads as two bytes.
    EXPECT_EQ("\r\n", Range(Text(), 31, 31));
    // "over" is 27 to 30, the line end 31 and "the" 32 to 34, so a range can run across lines.
    EXPECT_EQ("over\r\nthe", Range(Text(), 27, 34));
}

TEST_F(TextPageTest, TextRangesTakeEitherOrderAndRefuseIndexesOutsideThePage)
{
    ASSERT_TRUE(Open(TwoParagraphContent()));
    const int fox = IndexOf("fox");
    EXPECT_EQ("fox", Range(Text(), fox, fox + 2));
    EXPECT_EQ("fox", Range(Text(), fox + 2, fox));
    EXPECT_EQ("<null>", Range(Text(), -1, 3));
    // The last index is inclusive, so the character count itself is already one too far.
    EXPECT_EQ("<null>", Range(Text(), 0, Text()->CountChars()));

    // GetText takes a start and a number of characters, unlike GetTextRange with its two indexes.
    EXPECT_STREQ("fox. J", Text()->GetText(fox, 6));
    EXPECT_STREQ("lines.", Text()->GetText(IndexOf("lines"), 30));  // cut at the page's end
    EXPECT_EQ(nullptr, Text()->GetText(fox, 0));
    EXPECT_EQ(nullptr, Text()->GetText(Text()->CountChars(), 1));
}

TEST_F(TextPageTest, CharacterBoxesFollowEachOtherAlongTheirLine)
{
    ASSERT_TRUE(Open(TwoParagraphContent()));
    float previousRight = 72;
    // Indexes 0 to 30 are the 31 characters of the first line. The stream sets no extra spacing,
    // so each box must begin where the one before it ended, starting at the margin x = 72.
    for (int i = 0; i <= 30; ++i) {
        const FloatRect box = Box(Text(), i);
        EXPECT_NEAR(previousRight, box.left, 0.01) << i;
        EXPECT_GT(box.right, box.left) << i;
        // The baseline at y = 700 runs through every box of the first line.
        EXPECT_LT(box.bottom, 700) << i;
        EXPECT_GT(box.top, 700 + kFontSize / 2) << i;
        previousRight = box.right;
    }
    // A line end has a box without width, standing at the right edge of the line's last character.
    const FloatRect lineEnd = Box(Text(), 31);
    EXPECT_FLOAT_EQ(previousRight, lineEnd.left);
    EXPECT_FLOAT_EQ(lineEnd.left, lineEnd.right);
    EXPECT_NEAR(72, Box(Text(), 32).left, 0.01);  // the next line starts again at the margin
    EXPECT_LT(Box(Text(), 32).top, Box(Text(), 0).top);
}

TEST_F(TextPageTest, BoxesAreInPageSpaceOnARotatedPage)
{
    ASSERT_TRUE(Open(TwoParagraphContent()));
    const FloatRect upright = Box(Text(), IndexOf("quick"));
    // The second Open replaces the document, page and text page, so the upright box has to be
    // copied out beforehand.
    ASSERT_TRUE(Open(TwoParagraphContent(), 90));
    const FloatRect turned = Box(Text(), IndexOf("quick"));
    EXPECT_NEAR(upright.left, turned.left, 0.01);
    EXPECT_NEAR(upright.bottom, turned.bottom, 0.01);
    EXPECT_NEAR(upright.right, turned.right, 0.01);
    EXPECT_NEAR(upright.top, turned.top, 0.01);
    // The middle of the upright box finds the same character on the turned page, so looking up a
    // point uses page space as well.
    EXPECT_EQ(IndexOf("quick"), Text()->GetCharIndexAtPos(Middle(upright), 0, 0));
}

struct DirectionCase {
    const char* name;
    const char* matrix;  // the text matrix's four values
    int rotate;  // the page's /Rotate
    PointF expected;
};

class CharDirection : public TextPageTest, public testing::WithParamInterface<DirectionCase> {};

// Each character carries its line's direction in page space, whatever the page's /Rotate: a
// reader follows text set sideways along its own lines.
TEST_P(CharDirection, IsTheBaselineOfTheCharactersLine)
{
    const DirectionCase& c = GetParam();
    // The four values and the origin 300 400 form the operand list of Tm. The first two values are
    // the baseline direction: "0 1 -1 0" gives (0, 1), text running up the page.
    ASSERT_TRUE(Open(std::string("BT /F1 12 Tf ") + c.matrix + " 300 400 Tm (Heading) Tj ET", c.rotate));
    // The first and last letter stand for the whole line, which shares one direction.
    for (int i : {IndexOf("H"), IndexOf("g")}) {
        PointF direction{-9, -9};
        ASSERT_EQ(0, Text()->GetCharDirection(i, &direction)) << i;
        EXPECT_NEAR(c.expected.x, direction.x, 1e-4) << i;
        EXPECT_NEAR(c.expected.y, direction.y, 1e-4) << i;
    }
    // No unit direction contains -9, so an output that a refused call had written to would show.
    PointF untouched{-9, -9};
    EXPECT_EQ(PD_ERROR, Text()->GetCharDirection(-1, &untouched));
    EXPECT_EQ(PD_ERROR, Text()->GetCharDirection(Text()->CountChars(), &untouched));
    EXPECT_EQ((PointF{-9, -9}), untouched);
}

// The cases on a page turned by 90 expect the same direction as their unturned partners, because
// /Rotate must not enter the result.
INSTANTIATE_TEST_SUITE_P(TextPageTest, CharDirection,
                         testing::Values(DirectionCase{"Upright", "1 0 0 1", 0, {1, 0}},
                                         DirectionCase{"UprightOnARotatedPage", "1 0 0 1", 90, {1, 0}},
                                         DirectionCase{"RunningUp", "0 1 -1 0", 0, {0, 1}},
                                         DirectionCase{"RunningDown", "0 -1 1 0", 0, {0, -1}},
                                         DirectionCase{"RunningUpOnARotatedPage", "0 1 -1 0", 90, {0, 1}},
                                         DirectionCase{"UpsideDown", "-1 0 0 -1", 0, {-1, 0}}),
                         [](const testing::TestParamInfo<DirectionCase>& info) { return info.param.name; });

// The offsets start from the left edge of 'T' at half its height, so a negative dx lies in the
// empty margin, where no other character can be found instead.
struct AtPosCase {
    const char* name;
    float dx, dy;  // offset from the reference point
    float xTol, yTol;
    int expected;  // offset from the index of 'T', or -1 for none
};

class CharAtPos : public TextPageTest, public testing::WithParamInterface<AtPosCase> {};

TEST_P(CharAtPos, FindsTheCharacterUnderOrNearThePoint)
{
    // Reference point: the left edge of the page's first character 'T', at its middle height.
    ASSERT_TRUE(Open(TwoParagraphContent()));
    const FloatRect t = Box(Text(), 0);
    const AtPosCase& c = GetParam();
    const PointF point{t.left + c.dx, (t.bottom + t.top) / 2 + c.dy};
    EXPECT_EQ(c.expected, Text()->GetCharIndexAtPos(point, c.xTol, c.yTol));
}

// The tolerances work per axis. Three units left is within 4 and five is not; 14 above the middle
// is reached with a vertical tolerance of 10, but not with 0, even though the horizontal tolerance
// stays 10.
INSTANTIATE_TEST_SUITE_P(TextPage, CharAtPos,
                         testing::Values(AtPosCase{"inside", 2, 0, 0, 0, 0},
                                         AtPosCase{"threeUnitsLeftWithoutTolerance", -3, 0, 0, 0, -1},
                                         AtPosCase{"threeUnitsLeftWithinFour", -3, 0, 4, 4, 0},
                                         AtPosCase{"fiveUnitsLeftOutsideFour", -5, 0, 4, 4, -1},
                                         AtPosCase{"aboveTheLineWithinTen", 2, 14, 10, 10, 0},
                                         AtPosCase{"aboveTheLineOutsideVerticalTolerance", 2, 14, 10, 0, -1}),
                         [](const testing::TestParamInfo<AtPosCase>& info) { return std::string(info.param.name); });

TEST_F(TextPageTest, TheEdgeBetweenTwoCharactersBelongsToTheOneBeginningThere)
{
    ASSERT_TRUE(Open(TwoParagraphContent()));
    const int q = IndexOf("quick");
    const FloatRect box = Box(Text(), q);
    // Neighbouring boxes share an edge, so the point at q's right edge is also the left edge of q
    // + 1. Counting the left edge in and the right edge out gives each such point a single owner.
    EXPECT_EQ(q, Text()->GetCharIndexAtPos(PointF{box.left, Middle(box).y}, 0, 0));
    EXPECT_EQ(q + 1, Text()->GetCharIndexAtPos(PointF{box.right, Middle(box).y}, 0, 0));
}

TEST_F(TextPageTest, LineEndsAreNeverFoundAtAPoint)
{
    ASSERT_TRUE(Open(TwoParagraphContent()));
    const FloatRect lineEnd = Box(Text(), 31);
    // The middle of the line end is the right edge of character 30. No visible character begins
    // there, so the answer is the last one of the line and not the line end at 31.
    EXPECT_EQ(30, Text()->GetCharIndexAtPos(Middle(lineEnd), 0, 0));
    EXPECT_EQ(30, Text()->GetCharIndexAtPos(PointF{lineEnd.right + 3, Middle(lineEnd).y}, 5, 5));
}

struct WordCase {
    std::string content;  // one line of text
    int index;  // the character asked about
    const char* word;  // the expected word
};

class WordBoundary : public TextPageTest, public testing::WithParamInterface<WordCase> {};

TEST_P(WordBoundary, SpansTheWordAroundTheCharacter)
{
    const WordCase& c = GetParam();
    ASSERT_TRUE(Open(c.content));
    // Direction -1 gives the word's first index and 1 gives the index just past its end. For index
    // 6 in "The quick brown fox." these are 4 and 9, and the inclusive Range therefore takes end -
    // 1.
    const int first = Text()->GetWordBoundary(c.index, -1);
    const int end = Text()->GetWordBoundary(c.index, 1);
    EXPECT_EQ(c.word, Range(Text(), first, end - 1));
}

// 中文您好。 in the test's CID font.
const std::string kChineseLine = "BT /F2 12 Tf 72 700 Td <00010002000300040005> Tj ET";

// Punctuation and a space are words of their own, while an apostrophe or underscore inside a word
// does not split it; index 6 of "we don't stop" is the apostrophe itself. The last two expected
// words are the UTF-8 bytes of 中 and 您.
INSTANTIATE_TEST_SUITE_P(TextPage, WordBoundary,
                         testing::Values(WordCase{TextLine(72, 700, "The quick brown fox."), 6, "quick"},
                                         WordCase{TextLine(72, 700, "The quick brown fox."), 0, "The"},
                                         WordCase{TextLine(72, 700, "The quick brown fox."), 18, "fox"},
                                         WordCase{TextLine(72, 700, "The quick brown fox."), 19, "."},
                                         WordCase{TextLine(72, 700, "The quick brown fox."), 9, " "},
                                         WordCase{TextLine(72, 700, "we don't stop"), 6, "don't"},
                                         WordCase{TextLine(72, 700, "page_42 done"), 5, "page_42"},
                                         // Each Chinese character is a word of its own.
                                         WordCase{kChineseLine, 0, "\xe4\xb8\xad"},
                                         WordCase{kChineseLine, 2, "\xe6\x82\xa8"}));

TEST_F(TextPageTest, WordBoundaryRefusesIndexesOutsideThePage)
{
    ASSERT_TRUE(Open(TwoParagraphContent()));
    EXPECT_EQ(-1, Text()->GetWordBoundary(-1, 1));
    EXPECT_EQ(-1, Text()->GetWordBoundary(Text()->CountChars(), -1));
    // The last word of the page ends at the page's end.
    EXPECT_EQ(Text()->CountChars() - 1, Text()->GetWordBoundary(Text()->CountChars() - 2, 1));
}

TEST_F(TextPageTest, RangeRectsGiveOneRectanglePerLine)
{
    ASSERT_TRUE(Open(TwoParagraphContent()));
    const int fox = IndexOf("fox"), lazyEnd = IndexOf("lazy") + 3;
    // "fox" starts at 16 and "lazy" ends at 39, so the rectangles cover 16 to 30 and 32 to 39. The
    // swapped pair must give the same result.
    for (const auto& [first, last] : {std::pair{fox, lazyEnd}, std::pair{lazyEnd, fox}}) {
        // CountRangeRects works out the rectangles that GetRangeRect then hands out by index, so
        // it has to be called first.
        ASSERT_EQ(2, Text()->CountRangeRects(first, last));
        FloatRect line1, line2;
        ASSERT_EQ(0, Text()->GetRangeRect(0, &line1));
        ASSERT_EQ(0, Text()->GetRangeRect(1, &line2));
        EXPECT_FLOAT_EQ(Box(Text(), fox).left, line1.left);
        EXPECT_FLOAT_EQ(Box(Text(), 30).right, line1.right);
        EXPECT_FLOAT_EQ(Box(Text(), fox).top, line1.top);
        EXPECT_FLOAT_EQ(Box(Text(), 32).left, line2.left);
        EXPECT_FLOAT_EQ(Box(Text(), lazyEnd).right, line2.right);
        EXPECT_LT(line2.top, line1.top);
    }
    FloatRect out;
    EXPECT_EQ(PD_ERROR, Text()->GetRangeRect(2, &out));
    EXPECT_EQ(PD_ERROR, Text()->GetRangeRect(0, nullptr));
    EXPECT_EQ(0, Text()->CountRangeRects(31, 31));  // a line end alone covers nothing
    EXPECT_EQ(0, Text()->CountRangeRects(-1, 5));
    // The refused range just before also dropped the earlier rectangles, so index 0, valid above,
    // now fails.
    EXPECT_EQ(PD_ERROR, Text()->GetRangeRect(0, &out));
}

TEST_F(TextPageTest, APageWithoutTextAnswersEmptyResults)
{
    // The content only strokes a line. Open still succeeds, since a page without characters counts
    // as loaded.
    ASSERT_TRUE(Open("0 0 m 100 100 l S"));
    EXPECT_EQ(0, Text()->CountChars());
    EXPECT_EQ(nullptr, Text()->GetTextRange(0, -1));  // "select all" of an empty page
    EXPECT_EQ(-1, Text()->GetCharIndexAtPos(PointF{50, 50}, 100, 100));
    EXPECT_EQ(0, Text()->CountRangeRects(0, -1));
    // Starting a search succeeds on an empty page, and only FindNext reports that there is no
    // match.
    EXPECT_EQ(0, Text()->FindStart("a", 0, 0));
    EXPECT_EQ(-1, Text()->FindNext());
}

TEST_F(TextPageTest, BadArgumentsLeaveOutputsAlone)
{
    ASSERT_TRUE(Open(TwoParagraphContent()));
    PointF a{-1, -1}, b{-1, -1};
    EXPECT_EQ(PD_ERROR, Text()->GetCharBox(-1, &a, &b));
    EXPECT_EQ(PD_ERROR, Text()->GetCharBox(Text()->CountChars(), &a, &b));
    EXPECT_EQ((PointF{-1, -1}), a);
    // Both outputs are optional: null for each is accepted when the index is valid.
    EXPECT_EQ(0, Text()->GetCharBox(0, nullptr, nullptr));
    // A coordinate that is not finite finds nothing, whatever the tolerance.
    EXPECT_EQ(-1, Text()->GetCharIndexAtPos(PointF{NAN, 700}, 10, 10));
    EXPECT_EQ(-1, Text()->GetCharIndexAtPos(PointF{80, INFINITY}, 10, 10));
}

TEST_F(TextPageTest, ANewTextPageIsEmptyUntilLoadedAndMayOutliveItsPage)
{
    ASSERT_TRUE(Open(TwoParagraphContent()));
    // This is a second text page of the same page, separate from the one Open loaded.
    TextPagePtr text(Page()->GetTextPage());
    ASSERT_TRUE(text);
    EXPECT_EQ(0, text->IsLoaded());
    EXPECT_EQ(0, text->CountChars());
    // Before Load a search is an error, unlike the search on a loaded page without text, which
    // starts normally.
    EXPECT_EQ(PD_ERROR, text->FindStart("fox", 0, 0));
    // Both references go before Load, so the new text page must itself keep what it needs to read
    // the characters. The document stays open in m_document.
    m_text.reset();
    m_page.reset();
    EXPECT_EQ(0, text->Load());
    EXPECT_EQ(1, text->IsLoaded());
    EXPECT_STREQ(kTwoParagraphText, text->GetTextRange(0, text->CountChars() - 1));
}

TEST_F(TextPageTest, AnUnparsedPageGivesTheSameText)
{
    ASSERT_TRUE(Open(TwoParagraphContent()));
    int status = -1;
    // Open serves here to write text.pdf; the file is then loaded again as a separate document
    // whose page nobody has parsed.
    DocumentPtr document = LoadDocument(PathIn("text.pdf"), &status);
    PagePtr page(document->GetPage(0));
    // Guards the premise: if loading had already parsed the page, the comparison below would prove
    // nothing.
    ASSERT_EQ(0, page->IsParsed());
    TextPagePtr text(page->GetTextPage());
    ASSERT_EQ(0, text->Load());
    EXPECT_STREQ(kTwoParagraphText, text->GetTextRange(0, text->CountChars() - 1));
}

}  // namespace
}  // namespace orvend::test
