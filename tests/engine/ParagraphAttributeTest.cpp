/*
 * Checks how the attributes of one short paragraph are read, changed and refused, and how typing
 * and deleting move its text and caret. The tests share a freshly opened paragraph, edit it, then
 * read it back through the getters and, where drawing matters, through the content operators
 * written for it. Attribute setters take two caret positions, while the getters ending in At look
 * at the character that ends at the given position, so a range of 0 to 5 reads back at 1 to 5.
 * Attribute setters answer 1 for a change and 0 for a refusal or no change.
 */
#include <string>
#include <vector>

#include "ParagraphEditFixture.h"
#include "engine/IPD_Font.h"

namespace orvend::test {
namespace {

// "Hello world again" in Liberation Sans 12, as one page line.
class ParagraphAttributeTest : public ParagraphEditTest {
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp and keeps the test body from running, so the tests
        // can use m_paragraph without checking it for null.
        ParagraphEditTest::SetUp();
        ASSERT_TRUE(Open(TextLines(1, {"Hello world again"})));
        ASSERT_EQ(1, m_analyser->CountParagraphs());
        m_paragraph = Paragraph(0);
        ASSERT_EQ("Hello world again", TextOf(m_paragraph));
    }
    // Counts the bold characters between two caret positions. The loop starts at from + 1 because
    // position p stands for the character before it: 5 to 17 reads positions 6 to 17, twelve
    // characters.
    int CountBold(int from, int to)
    {
        int bold = 0;
        for (int p = from + 1; p <= to; ++p)
            bold += m_paragraph->IsBoldAt(p);
        return bold;
    }
    // Borrowed from the fixture's analysis; this class never releases it.
    IPD_Paragraph* m_paragraph = nullptr;
};

TEST_F(ParagraphAttributeTest, PageTextHasItsOwnFontSizeAndColour)
{
    IPD_Font* font = m_paragraph->GetFontAt(1);
    ASSERT_NE(nullptr, font);
    EXPECT_STREQ("Liberation Sans", font->GetFamilyName());
    EXPECT_EQ(1, font->IsEmbedded());
    // The text has no "Q", so this shows the font is not limited to the letters on the page.
    EXPECT_EQ(1, font->HasGlyph('Q'));
    EXPECT_NEAR(12, m_paragraph->GetFontSizeAt(1), 0.01);
    EXPECT_EQ(0xFF000000u, m_paragraph->GetColorAt(1));
    EXPECT_EQ(0, m_paragraph->IsBoldAt(1));
    EXPECT_EQ(PD_ALIGN_LEFT, m_paragraph->GetAlignmentAt(1));
    EXPECT_EQ(0, m_paragraph->GetCharsetAt(1));
    // Reading attributes must not mark the paragraph as edited.
    EXPECT_EQ(0, m_paragraph->IsEdited());
}

TEST_F(ParagraphAttributeTest, BoldOnAMixedRangeSetsEveryCharacterInsteadOfFlipping)
{
    ASSERT_EQ(1, m_paragraph->SetBold(0, 5, 1, nullptr));  // "Hello"
    EXPECT_EQ(5, CountBold(0, 5));
    EXPECT_EQ(0, CountBold(5, 17));
    // "Hello world": half bold already; all of it becomes bold.
    ASSERT_EQ(1, m_paragraph->SetBold(0, 11, 1, nullptr));
    EXPECT_EQ(11, CountBold(0, 11));
    // Asking again changes nothing.
    EXPECT_EQ(0, m_paragraph->SetBold(11, 0, 1, nullptr));
    // The family's bold face is installed: it is used instead of a synthesised bold.
    IPD_Font* bold = m_paragraph->GetFontAt(3);
    ASSERT_NE(nullptr, bold);
    EXPECT_EQ(1, bold->IsBold());
    EXPECT_STREQ("Liberation Sans", bold->GetFamilyName());
    ASSERT_EQ(1, m_paragraph->SetBold(0, 17, 0, nullptr));
    EXPECT_EQ(0, CountBold(0, 17));
    // Clearing bold must also bring back the regular face, not just reset the flag.
    EXPECT_EQ(0, m_paragraph->GetFontAt(3)->IsBold());
}

TEST_F(ParagraphAttributeTest, ItalicAndUnderlineAreSetToTheGivenState)
{
    ASSERT_EQ(1, m_paragraph->SetItalic(6, 11, 1, nullptr));
    // "world" is italic already, so a setter that toggled would turn positions 7 to 11 upright
    // here.
    ASSERT_EQ(1, m_paragraph->SetItalic(0, 17, 1, nullptr));
    for (int p = 1; p <= 17; ++p)
        EXPECT_EQ(1, m_paragraph->IsItalicAt(p)) << p;
    // Carets 2 to 8 cover the characters at positions 3 to 8, so 5 lies inside and 10 outside.
    ASSERT_EQ(1, m_paragraph->SetUnderline(2, 8, 1, nullptr));
    EXPECT_EQ(1, m_paragraph->IsUnderlineAt(5));
    EXPECT_EQ(0, m_paragraph->IsUnderlineAt(10));
    // The underline is written as a filled rectangle below the text.
    EXPECT_NE(std::string::npos, ContentOf(m_paragraph).find(" re f"));
    ASSERT_EQ(1, m_paragraph->SetUnderline(0, 17, 0, nullptr));
    EXPECT_EQ(std::string::npos, ContentOf(m_paragraph).find(" re f"));
}

TEST_F(ParagraphAttributeTest, ColourKeepsThePagesPlacesWhileSizeLaysOutAnew)
{
    const PointF before = CaretTop(m_paragraph, 12);
    const PointF firstBefore = CaretTop(m_paragraph, 0);
    ASSERT_EQ(1, m_paragraph->SetTextColor(0, 5, 0xFFFF0000, nullptr));
    EXPECT_EQ(0xFFFF0000u, m_paragraph->GetColorAt(3));
    EXPECT_EQ(0xFF000000u, m_paragraph->GetColorAt(8));
    EXPECT_EQ(1, m_paragraph->IsEdited());
    // Compared exactly, since a change of colour must not move any caret by even a rounding error.
    EXPECT_EQ(before, CaretTop(m_paragraph, 12));
    // 0xFFFF0000 is opaque red with alpha in the top byte, written as the fill colour 1 0 0.
    EXPECT_NE(std::string::npos, ContentOf(m_paragraph).find("1 0 0 rg"));

    ASSERT_EQ(1, m_paragraph->SetFontSize(6, 11, 18, nullptr));
    EXPECT_NEAR(18, m_paragraph->GetFontSizeAt(8), 0.01);
    EXPECT_NEAR(12, m_paragraph->GetFontSizeAt(3), 0.01);
    // "world" is 1.5 times wider: "again" no longer fits the paragraph's width and wraps; the
    // first line keeps its baseline and grew taller.
    EXPECT_EQ((std::vector<std::string>{"Hello world ", "again"}), LinesOf(m_paragraph));
    // Caret 12 follows "Hello world ", so it now stands at the start of the second line, on the
    // left edge at x = 72.
    EXPECT_NEAR(72, CaretTop(m_paragraph, 12).x, 0.01);
    EXPECT_GT(CaretTop(m_paragraph, 0).y, firstBefore.y + 2);
    // A size of zero is refused.
    EXPECT_EQ(0, m_paragraph->SetFontSize(0, 5, 0, nullptr));
}

TEST_F(ParagraphAttributeTest, ScriptsShrinkAndShiftTheText)
{
    // The third argument selects the script: 1 raises, 2 lowers, and the 3 tried at the end is
    // refused. At size 12, 62% gives the 7.44 looked for in the content.
    ASSERT_EQ(1, m_paragraph->SetScript(0, 1, 1, nullptr));
    ASSERT_EQ(1, m_paragraph->SetScript(1, 2, 2, nullptr));
    EXPECT_EQ(1, m_paragraph->IsSuperscriptAt(1));
    EXPECT_EQ(1, m_paragraph->IsSubscriptAt(2));
    EXPECT_EQ(0, m_paragraph->IsSuperscriptAt(5));
    // Written at 62% of the size.
    EXPECT_NE(std::string::npos, ContentOf(m_paragraph).find(" 7.44 Tf"));
    EXPECT_EQ(0, m_paragraph->SetScript(0, 2, 3, nullptr));
}

TEST_F(ParagraphAttributeTest, AlignmentThatChangesNothingLeavesNoUndoStep)
{
    UndoPtr same(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_ALIGNMENT));
    // Both ends are the same caret: alignment belongs to the paragraph, so an empty range is
    // enough to set it.
    EXPECT_EQ(0, m_paragraph->SetAlignment(3, 3, PD_ALIGN_LEFT, same.get()));
    EXPECT_EQ(0, same->HasChange());
    EXPECT_EQ(0, m_paragraph->IsEdited());
    UndoPtr centre(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_ALIGNMENT));
    EXPECT_EQ(1, m_paragraph->SetAlignment(3, 3, PD_ALIGN_CENTER, centre.get()));
    EXPECT_EQ(1, centre->HasChange());
    EXPECT_EQ(PD_ALIGN_CENTER, m_paragraph->GetAlignmentAt(3));
    // An alignment value of 9 is refused.
    EXPECT_EQ(0, m_paragraph->SetAlignment(3, 3, 9, nullptr));
}

TEST_F(ParagraphAttributeTest, AFontIsGivenOnlyToCharactersItCanShow)
{
    // With no font given, the Chinese characters still get one that can show them. The space lands
    // at position 18 and the two characters at 19 and 20.
    ASSERT_EQ(1, m_paragraph->InsertText(17, nullptr, 0, 0xFF000000, " 中文", 0, 0, -1, nullptr));
    ASSERT_EQ("Hello world again 中文", TextOf(m_paragraph));
    EXPECT_EQ(134, m_paragraph->GetCharsetAt(19));
    IPD_Font* chinese = m_paragraph->GetFontAt(19);
    ASSERT_NE(nullptr, chinese);
    EXPECT_EQ(1, chinese->HasGlyph(0x4E2D));

    PD_FontRequest request;
    request.faceName = "Liberation Serif";
    IPD_Font* serif = m_document->LoadFont(&request, 0, 1);
    ASSERT_NE(nullptr, serif);
    // Only Chinese selected: the Latin face has none of it.
    EXPECT_EQ(0, m_paragraph->SetFont(18, 20, serif, nullptr));
    // The same font object is expected, not merely one of the same family.
    EXPECT_EQ(chinese, m_paragraph->GetFontAt(19));
    // Everything selected: the Latin letters take it, the Chinese keep theirs.
    EXPECT_EQ(1, m_paragraph->SetFont(0, 20, serif, nullptr));
    EXPECT_EQ(serif, m_paragraph->GetFontAt(3));
    EXPECT_EQ(chinese, m_paragraph->GetFontAt(20));
}

TEST_F(ParagraphAttributeTest, TypedTextTakesTheGivenFormat)
{
    ASSERT_EQ(1, m_paragraph->InsertText(5, nullptr, 14, 0xFF0000FF, ",", 1, 1, 0, nullptr));
    // The caret moves from 5 to 6, past the inserted comma, whose attributes are therefore read at
    // position 6.
    EXPECT_EQ(6, m_paragraph->GetEditPosition());
    EXPECT_EQ("Hello, world again", TextOf(m_paragraph));
    EXPECT_EQ(0xFF0000FFu, m_paragraph->GetColorAt(6));
    EXPECT_NEAR(14, m_paragraph->GetFontSizeAt(6), 0.01);
    EXPECT_EQ(1, m_paragraph->IsBoldAt(6));
    EXPECT_EQ(1, m_paragraph->IsUnderlineAt(6));
    // The "o" before the comma keeps its own weight.
    EXPECT_EQ(0, m_paragraph->IsBoldAt(5));
    // Hebrew is refused: lines run left to right only.
    EXPECT_EQ(0, m_paragraph->InsertText(0, nullptr, 0, 0xFF000000, "שלום", 0, 0, 0, nullptr));
    // A position beyond the end and, below, null text are refused rather than clamped or treated
    // as empty.
    EXPECT_EQ(0, m_paragraph->InsertText(99, nullptr, 0, 0xFF000000, "x", 0, 0, 0, nullptr));
    EXPECT_EQ(0, m_paragraph->InsertText(0, nullptr, 0, 0xFF000000, nullptr, 0, 0, 0, nullptr));
}

TEST_F(ParagraphAttributeTest, DeletingForwardBackwardAndRanges)
{
    // Equal ends delete the one character after the caret, as the Delete key does; different ends
    // delete what lies between them.
    EXPECT_EQ(1, m_paragraph->DeleteRange(5, 5, nullptr));  // the space after "Hello"
    EXPECT_EQ("Helloworld again", TextOf(m_paragraph));
    EXPECT_EQ(5, m_paragraph->GetEditPosition());
    EXPECT_EQ(1, m_paragraph->DeleteChar(5, nullptr));  // Backspace: the "o"
    EXPECT_EQ("Hellworld again", TextOf(m_paragraph));
    EXPECT_EQ(4, m_paragraph->GetEditPosition());
    // The ends may come in either order, and the result is the number of characters removed:
    // carets 4 to 9 enclose five.
    EXPECT_EQ(5, m_paragraph->DeleteRange(9, 4, nullptr));  // "world"
    EXPECT_EQ("Hell again", TextOf(m_paragraph));
    EXPECT_EQ(0, m_paragraph->DeleteRange(10, 10, nullptr));  // nothing after the end
    // Backspace at the start has nothing before it to remove.
    EXPECT_EQ(0, m_paragraph->DeleteChar(0, nullptr));
}

}  // namespace
}  // namespace orvend::test
