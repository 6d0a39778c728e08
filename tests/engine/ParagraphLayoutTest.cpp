#include <string>
#include <vector>

#include "ParagraphEditFixture.h"

namespace orvend::test {
namespace {

struct BreakCase {
    int font;  // 3 monospace (every character 6 points at size 10), 2 CJK (every ideograph 10 points)
    std::vector<std::string> page;  // the paragraph's lines on the page; the first sets the wrap width
    int position;  // where text is typed
    std::string typed;
    std::vector<std::string> lines;  // the lines afterwards
};

class LineBreaks : public ParagraphEditTest, public testing::WithParamInterface<BreakCase> {};

TEST_P(LineBreaks, FallWhereTheWrapWidthAndTheBreakRulesSay)
{
    const BreakCase& c = GetParam();
    ASSERT_TRUE(Open(TextLines(c.font, c.page, 72, 700, 10, 12)));
    ASSERT_EQ(1, m_analyser->CountParagraphs());
    IPD_Paragraph* paragraph = Paragraph(0);
    ASSERT_EQ(PD_PARA_EDITABLE, paragraph->GetEditRefusal());
    ASSERT_EQ(1, paragraph->InsertText(c.position, nullptr, 0, 0xFF000000, c.typed.c_str(), 0, 0, -1, nullptr));
    EXPECT_EQ(c.lines, LinesOf(paragraph));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreaks,
    testing::Values(
        // The page's line end was a wrap: it becomes a space, and words move to the next line.
        BreakCase{3, {"aaaa bbbb cccc", "dddd"}, 0, "xx ", {"xx aaaa bbbb ", "cccc dddd"}},
        // After a hyphen between letters.
        BreakCase{3, {"aaaa bbbb cccc", "z"}, 0, "abcde-fghijklmn ", {"abcde-", "fghijklmn aaaa ", "bbbb cccc z"}},
        // A word longer than the line is cut where the line is full.
        BreakCase{3, {"aaaa bbbb cccc", "z"}, 0, "abcdefghijklmnopq ", {"abcdefghijklmn", "opq aaaa bbbb ", "cccc z"}},
        // A typed line break; the rest of the text keeps flowing.
        BreakCase{3, {"aaaa bbbb cccc", "dddd"}, 4, "\n", {"aaaa", " bbbb cccc ", "dddd"}},
        // CJK lines break between any two ideographs, and their line ends join without a space.
        BreakCase{2, {"一二三四五", "六七"}, 0, "〇", {"〇一二三四", "五六七"}},
        // A full-width comma never begins a line: the ideograph before it goes along.
        BreakCase{2, {"一二三四五", "六七"}, 5, "，", {"一二三四", "五，六七"}},
        // An opening bracket never ends one.
        BreakCase{2, {"一二三四五", "六七"}, 4, "「", {"一二三四", "「五六七"}}));

class ParagraphCaretTest : public ParagraphEditTest {
protected:
    // "xx aaaa bbbb " / "cccc dddd" in Liberation Mono 10: character k of a line starts at 72 + 6k.
    void SetUp() override
    {
        ParagraphEditTest::SetUp();
        ASSERT_TRUE(Open(TextLines(3, {"aaaa bbbb cccc", "dddd"}, 72, 700, 10, 12)));
        m_paragraph = Paragraph(0);
        ASSERT_EQ(1, m_paragraph->InsertText(0, nullptr, 0, 0xFF000000, "xx ", 0, 0, -1, nullptr));
        ASSERT_EQ((std::vector<std::string>{"xx aaaa bbbb ", "cccc dddd"}), LinesOf(m_paragraph));
    }
    IPD_Paragraph* m_paragraph = nullptr;
};

TEST_F(ParagraphCaretTest, CaretPositionsFollowTheAdvances)
{
    EXPECT_EQ(22, m_paragraph->CountChars());
    EXPECT_NEAR(72, CaretTop(m_paragraph, 0).x, 0.01);
    EXPECT_NEAR(72 + 6 * 5, CaretTop(m_paragraph, 5).x, 0.01);
    // Position 13 begins the second line, one line spacing (12) below.
    EXPECT_NEAR(72, CaretTop(m_paragraph, 13).x, 0.01);
    EXPECT_NEAR(CaretTop(m_paragraph, 0).y - 12, CaretTop(m_paragraph, 13).y, 0.01);
    EXPECT_NEAR(72 + 6 * 9, CaretTop(m_paragraph, 22).x, 0.01);
    EXPECT_EQ(PD_ERROR, m_paragraph->GetCaretLine(23, nullptr, nullptr));
    EXPECT_EQ(PD_ERROR, m_paragraph->GetCaretLine(-1, nullptr, nullptr));
}

struct CaretMoveCase {
    int from, direction, to;
};

class CaretMoves : public ParagraphCaretTest, public testing::WithParamInterface<CaretMoveCase> {};

TEST_P(CaretMoves, GoOneCharacterWordOrLine)
{
    EXPECT_EQ(GetParam().to, m_paragraph->MovePosition(GetParam().from, GetParam().direction));
}

INSTANTIATE_TEST_SUITE_P(Moves, CaretMoves,
                         testing::Values(CaretMoveCase{5, PD_MOVE_LEFT, 4}, CaretMoveCase{5, PD_MOVE_RIGHT, 6},
                                         CaretMoveCase{0, PD_MOVE_LEFT, -1}, CaretMoveCase{22, PD_MOVE_RIGHT, -1},
                                         CaretMoveCase{3, PD_MOVE_DOWN, 16}, CaretMoveCase{16, PD_MOVE_UP, 3},
                                         CaretMoveCase{2, PD_MOVE_UP, -1}, CaretMoveCase{20, PD_MOVE_DOWN, -1},
                                         CaretMoveCase{0, PD_MOVE_WORD_RIGHT, 3}, CaretMoveCase{3, PD_MOVE_WORD_RIGHT, 8},
                                         CaretMoveCase{8, PD_MOVE_WORD_RIGHT, 13}, CaretMoveCase{10, PD_MOVE_WORD_LEFT, 8},
                                         CaretMoveCase{8, PD_MOVE_WORD_LEFT, 3}, CaretMoveCase{22, PD_MOVE_WORD_LEFT, 18},
                                         CaretMoveCase{5, 7, -1}));

TEST_F(ParagraphCaretTest, HomeAndEndStayOnTheCaretsLine)
{
    EXPECT_EQ(0, m_paragraph->LineStart(5));
    EXPECT_EQ(13, m_paragraph->LineStart(15));
    EXPECT_EQ(22, m_paragraph->LineEnd(15));
    // End on the wrapped first line lands on position 13, shown at the end of that line (after
    // its trailing space), not at the start of the next.
    EXPECT_EQ(13, m_paragraph->LineEnd(5));
    const PointF atEnd = CaretTop(m_paragraph, 13);
    EXPECT_NEAR(72 + 6 * 13, atEnd.x, 0.01);
    EXPECT_NEAR(CaretTop(m_paragraph, 0).y, atEnd.y, 0.01);
    EXPECT_EQ(0, m_paragraph->LineStart(13));  // Home from there stays on the first line
    // Reached any other way, 13 is the start of the second line.
    EXPECT_EQ(13, m_paragraph->MovePosition(12, PD_MOVE_RIGHT));
    EXPECT_NEAR(72, CaretTop(m_paragraph, 13).x, 0.01);
}

TEST_F(ParagraphCaretTest, PointsGiveTheNearestCaretAndCharacter)
{
    const PointF middle = MiddleOf(m_paragraph, 5);
    EXPECT_EQ(5, m_paragraph->GetCharIndexAtPoint(&middle));
    const PointF leftHalf{middle.x - 1.5f, middle.y}, rightHalf{middle.x + 1.5f, middle.y};
    EXPECT_EQ(5, m_paragraph->PositionAtPoint(&leftHalf));
    EXPECT_EQ(6, m_paragraph->PositionAtPoint(&rightHalf));
    const PointF secondLine = MiddleOf(m_paragraph, 15);
    EXPECT_EQ(15, m_paragraph->GetCharIndexAtPoint(&secondLine));
    // Far right of the first line: its end, shown there.
    const PointF pastFirst{400, middle.y};
    EXPECT_EQ(13, m_paragraph->PositionAtPoint(&pastFirst));
    EXPECT_NEAR(CaretTop(m_paragraph, 0).y, CaretTop(m_paragraph, 13).y, 0.01);
    // Above the paragraph: its first line; below: its last.
    const PointF above{72 + 6 * 2, 760}, below{72 + 6 * 2, 600};
    EXPECT_EQ(2, m_paragraph->PositionAtPoint(&above));
    EXPECT_EQ(15, m_paragraph->PositionAtPoint(&below));
    EXPECT_EQ(-1, m_paragraph->PositionAtPoint(nullptr));
}

TEST_F(ParagraphCaretTest, ARangeIsCoveredLineByLine)
{
    ASSERT_EQ(2, m_paragraph->CountRangeRects(2, 16));
    float first[8], second[8];
    ASSERT_EQ(0, m_paragraph->GetRangeRect(0, first));
    ASSERT_EQ(0, m_paragraph->GetRangeRect(1, second));
    EXPECT_NEAR(72 + 6 * 2, first[0], 0.01);  // lower-left x
    EXPECT_NEAR(72 + 6 * 13, first[2], 0.01);  // lower-right x
    EXPECT_NEAR(72, second[0], 0.01);
    EXPECT_NEAR(72 + 6 * 3, second[2], 0.01);
    EXPECT_GT(first[1], second[5] - 0.01);  // the second lies below the first
    EXPECT_EQ(2, m_paragraph->CountRangeRects(16, 2));
    EXPECT_EQ(0, m_paragraph->CountRangeRects(4, 4));
    EXPECT_EQ(PD_ERROR, m_paragraph->GetRangeRect(0, first));
}

}  // namespace
}  // namespace orvend::test

namespace orvend::test {
namespace {

TEST_F(ParagraphEditTest, HeadingsTableCellsAndGapsStartNewParagraphs)
{
    std::vector<FixtureLine> lines{FixtureLine{1, 20, 72, 720, "A heading", ""}};
    for (const FixtureLine& line : TextLines(1, {"Body text runs on", "over two lines."}, 72, 698))
        lines.push_back(line);
    lines.push_back(FixtureLine{1, 12, 72, 600, "Left cell", ""});
    lines.push_back(FixtureLine{1, 12, 400, 600, "Right cell", ""});
    ASSERT_TRUE(Open(lines));
    std::vector<std::string> texts;
    for (int i = 0; i < m_analyser->CountParagraphs(); ++i)
        texts.push_back(TextOf(Paragraph(i)));
    EXPECT_EQ(
        (std::vector<std::string>{"A heading", "Body text runs on\r\nover two lines.", "Left cell", "Right cell"}),
        texts);
}

}  // namespace
}  // namespace orvend::test
