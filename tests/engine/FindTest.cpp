#include <vector>

#include "TextPageFixtures.h"

namespace orvend::test {
namespace {

// Character indexes: line 1 is 0..23, its line end 24, line 2 25..40, its line end 41,
// line 3 42..51.
std::string FindContent()
{
    return TextLine(72, 700, "The cat saw the Catalog.") + TextLine(72, 686, "A CAT sat on the") +
        TextLine(72, 672, "end of it.");
}

// Every match start, stepping forwards from the top of the page.
std::vector<int> ForwardMatches(IPD_TextPage* text)
{
    std::vector<int> starts;
    while (text->FindNext() >= 1)
        starts.push_back(text->GetMatchIndex());
    return starts;
}

struct FindCase {
    const char* name;
    const char* pattern;
    int flags;
    std::vector<int> starts;
};

class Find : public TextPageTest, public testing::WithParamInterface<FindCase> {};

TEST_P(Find, FindsEveryMatchInOrderBothWays)
{
    ASSERT_TRUE(Open(FindContent()));
    const FindCase& c = GetParam();
    EXPECT_EQ(c.starts.empty() ? 0 : 1, Text()->FindStart(c.pattern, c.flags, 0));
    EXPECT_EQ(c.starts, ForwardMatches(Text()));
    EXPECT_EQ(-1, Text()->GetMatchIndex());  // past the last match, none is current

    Text()->FindStart(c.pattern, c.flags, -1);
    std::vector<int> backwards;
    while (Text()->FindPrev() >= 1)
        backwards.insert(backwards.begin(), Text()->GetMatchIndex());
    EXPECT_EQ(c.starts, backwards);
    EXPECT_EQ(0, Text()->FindPrev());
}

INSTANTIATE_TEST_SUITE_P(TextPage, Find,
                         testing::Values(FindCase{"ignoringCase", "cat", 0, {4, 16, 27}},
                                         FindCase{"matchCase", "cat", PD_FIND_MATCH_CASE, {4}},
                                         FindCase{"matchCaseUpper", "CAT", PD_FIND_MATCH_CASE, {27}},
                                         FindCase{"wholeWords", "cat", PD_FIND_WHOLE_WORDS, {4, 27}},
                                         FindCase{
                                             "wholeWordsAndCase", "Cat", PD_FIND_WHOLE_WORDS | PD_FIND_MATCH_CASE, {}},
                                         FindCase{"insideWords", "at", 0, {5, 17, 28, 32}},
                                         FindCase{"insideWordsOnlyAsWholeWords", "at", PD_FIND_WHOLE_WORDS, {}},
                                         FindCase{"acrossALineBreak", "the end", 0, {38}},
                                         FindCase{"spaceRunsMatchAnyWhiteSpace", "saw   the", 0, {8}},
                                         FindCase{"punctuationAsWholeWord", "Catalog.", PD_FIND_WHOLE_WORDS, {16}},
                                         FindCase{"noMatch", "dog", 0, {}}),
                         [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST_F(TextPageTest, FindSwitchesDirectionFromTheCurrentMatch)
{
    ASSERT_TRUE(Open(FindContent()));
    ASSERT_EQ(1, Text()->FindStart("cat", 0, 0));
    ASSERT_EQ(1, Text()->FindNext());
    ASSERT_EQ(1, Text()->FindNext());
    EXPECT_EQ(16, Text()->GetMatchIndex());
    ASSERT_EQ(1, Text()->FindPrev());
    EXPECT_EQ(4, Text()->GetMatchIndex());
    EXPECT_EQ(0, Text()->FindPrev());
    EXPECT_EQ(-1, Text()->GetMatchIndex());
    ASSERT_EQ(1, Text()->FindNext());
    EXPECT_EQ(4, Text()->GetMatchIndex());
}

TEST_F(TextPageTest, FindAfterRunningOutForwardsStepsBackToTheLastMatch)
{
    ASSERT_TRUE(Open(FindContent()));
    Text()->FindStart("cat", 0, 0);
    while (Text()->FindNext() > 0) {}
    EXPECT_EQ(-1, Text()->FindNext());
    ASSERT_EQ(1, Text()->FindPrev());
    EXPECT_EQ(27, Text()->GetMatchIndex());
}

TEST_F(TextPageTest, FindStartFromACharacterBeginsThere)
{
    ASSERT_TRUE(Open(FindContent()));
    ASSERT_EQ(1, Text()->FindStart("cat", 0, 5));
    ASSERT_EQ(1, Text()->FindNext());
    EXPECT_EQ(16, Text()->GetMatchIndex());
    Text()->FindStart("cat", 0, 16);
    ASSERT_EQ(1, Text()->FindPrev());
    EXPECT_EQ(4, Text()->GetMatchIndex());
}

TEST_F(TextPageTest, MatchRectsCoverEachLineOfTheCurrentMatch)
{
    ASSERT_TRUE(Open(FindContent()));
    ASSERT_EQ(1, Text()->FindStart("the end", 0, 0));
    EXPECT_EQ(0, Text()->CountMatchRects());  // no match is current yet
    ASSERT_EQ(1, Text()->FindNext());
    ASSERT_EQ(2, Text()->CountMatchRects());
    FloatRect first, second;
    ASSERT_EQ(0, Text()->GetMatchRect(0, &first));
    ASSERT_EQ(0, Text()->GetMatchRect(1, &second));
    PointF upperLeft, lowerRight;
    Text()->GetCharBox(38, &upperLeft, nullptr);
    EXPECT_FLOAT_EQ(upperLeft.x, first.left);
    Text()->GetCharBox(40, nullptr, &lowerRight);
    EXPECT_FLOAT_EQ(lowerRight.x, first.right);
    EXPECT_NEAR(72, second.left, 0.01);
    Text()->GetCharBox(44, nullptr, &lowerRight);
    EXPECT_FLOAT_EQ(lowerRight.x, second.right);
    EXPECT_GT(first.bottom, second.bottom);
    EXPECT_EQ(PD_ERROR, Text()->GetMatchRect(2, &first));

    EXPECT_STREQ("the\r\nend of", Text()->GetText(Text()->GetMatchIndex(), 10));
    EXPECT_EQ(-1, Text()->FindNext());
    EXPECT_EQ(0, Text()->CountMatchRects());
}

TEST_F(TextPageTest, FindFoldsCaseBeyondAscii)
{
    // WinAnsi bytes: "ÄPFEL und Äpfel"; the pattern is UTF-8.
    ASSERT_TRUE(Open(TextLine(72, 700, "\xc4PFEL und \xc4pfel")));
    ASSERT_EQ(1, Text()->FindStart("\xc3\xa4pfel", 0, 0));
    EXPECT_EQ((std::vector<int>{0, 10}), ForwardMatches(Text()));
    Text()->FindStart("\xc3\xa4pfel", PD_FIND_MATCH_CASE, 0);
    EXPECT_TRUE(ForwardMatches(Text()).empty());
}

TEST_F(TextPageTest, FindsChineseTextAndTakesEachCharacterAsAWord)
{
    // 中文您好。中文
    ASSERT_TRUE(Open("BT /F2 12 Tf 72 700 Td <0001000200030004000500010002> Tj ET"));
    ASSERT_EQ(1, Text()->FindStart("\xe6\x82\xa8\xe5\xa5\xbd", 0, 0));  // 您好
    EXPECT_EQ((std::vector<int>{2}), ForwardMatches(Text()));
    Text()->FindStart("\xe4\xb8\xad\xe6\x96\x87", PD_FIND_WHOLE_WORDS, 0);  // 中文
    EXPECT_EQ((std::vector<int>{0, 5}), ForwardMatches(Text()));
}

TEST_F(TextPageTest, FindRefusesAnEmptyPattern)
{
    ASSERT_TRUE(Open(FindContent()));
    EXPECT_EQ(PD_ERROR, Text()->FindStart("", 0, 0));
    EXPECT_EQ(PD_ERROR, Text()->FindStart(nullptr, 0, 0));
    EXPECT_EQ(-1, Text()->FindNext());
    EXPECT_EQ(0, Text()->FindPrev());
    EXPECT_EQ(0, Text()->CountMatchRects());
}

}  // namespace
}  // namespace orvend::test
