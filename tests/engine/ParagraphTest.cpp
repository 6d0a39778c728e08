/*
 * Checks how the structure analyser turns a page's text into paragraphs, and how each paragraph
 * answers questions about characters, points, lines and sentences. A test gives page content to
 * Analyse, which opens it and runs a new analyser over the page; the test then takes paragraphs by
 * index or by point. Paragraph answers are compared with literal text and numbers, or with the
 * text page of the same document. Analyse has to succeed before a paragraph is asked for, because
 * the analyser does not exist until then.
 */
#include <string>

#include "TextPageFixtures.h"

namespace orvend::test {
namespace {

class ParagraphTest : public TextPageTest {
protected:
    bool Analyse(const std::string& content)
    {
        if (!Open(content))
            return false;
        // A new analyser on each call means that a test which analyses twice starts the second
        // time without paragraphs from the first.
        m_analyser.reset(PDSDK_CreateLogicalStructAnalyser());
        return m_analyser && m_analyser->Analyse(Page()) == 0;
    }
    IPD_Paragraph* Paragraph(int index) { return m_analyser->GetParagraph(index); }

    // Both ends are inclusive. A null result becomes "<null>", since building a std::string from a
    // null pointer is undefined, and so a refused range can be compared like any other text.
    static std::string TextOf(IPD_Paragraph* paragraph, int from, int to)
    {
        const char* text = paragraph->GetText(from, to);
        return text ? text : "<null>";
    }
    static PointF MiddleOf(IPD_Paragraph* paragraph, int position)
    {
        PointF upperLeft, lowerRight;
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns a PointF.
        EXPECT_EQ(0, paragraph->GetCharPosition(position, &upperLeft, &lowerRight));
        return PointF{(upperLeft.x + lowerRight.x) / 2, (upperLeft.y + lowerRight.y) / 2};
    }
    std::string Sentence(IPD_Paragraph* paragraph, int position)
    {
        int first = -1, last = -1;
        if (paragraph->GetSentenceRange(position, &first, &last) != 1)
            return "<none>";
        return TextOf(paragraph, first, last);
    }

    AnalyserPtr m_analyser;
};

TEST_F(ParagraphTest, TextBlocksBecomeParagraphsOfLines)
{
    ASSERT_TRUE(Analyse(TwoParagraphContent()));
    ASSERT_EQ(2, m_analyser->CountParagraphs());
    IPD_Paragraph* first = Paragraph(0);
    IPD_Paragraph* second = Paragraph(1);
    EXPECT_EQ(2, first->CountLines());
    EXPECT_EQ(2, second->CountLines());
    // The line end counts as one position although it reads as two characters: 31 positions on the
    // first line (0-30), the line end at 31, and 28 on the second line (32-59).
    EXPECT_EQ(60, first->CountChars());
    EXPECT_EQ("The quick brown fox. Jumps over\r\nthe lazy dog! Does it sleep?",
              TextOf(first, 0, first->CountChars() - 1));
    // The ends are given in reverse here, and the text still comes out in reading order.
    EXPECT_EQ("Second paragraph here.\r\nIt has two lines.", TextOf(second, second->CountChars() - 1, 0));
    // Position 60 is one past the last, and the whole range is refused rather than cut short.
    EXPECT_EQ("<null>", TextOf(first, 0, first->CountChars()));
    EXPECT_EQ(0, first->GetOrientation());
    EXPECT_EQ(nullptr, m_analyser->GetParagraph(2));
    EXPECT_EQ(nullptr, m_analyser->GetParagraph(-1));
}

TEST_F(ParagraphTest, PositionsAreTheTextPageCharactersFromTheFirstIndexOn)
{
    ASSERT_TRUE(Analyse(TwoParagraphContent()));
    for (int p = 0; p < m_analyser->CountParagraphs(); ++p) {
        IPD_Paragraph* paragraph = Paragraph(p);
        const int base = paragraph->GetFirstCharIndex();
        EXPECT_EQ(TextOf(paragraph, 0, paragraph->CountChars() - 1),
                  Text()->GetTextRange(base, base + paragraph->CountChars() - 1));
        for (int i = 0; i < paragraph->CountChars(); ++i) {
            PointF a, b, c, d;
            ASSERT_EQ(0, paragraph->GetCharPosition(i, &a, &b));
            ASSERT_EQ(0, Text()->GetCharBox(base + i, &c, &d));
            EXPECT_EQ(a, c);
            EXPECT_EQ(b, d);
        }
    }
    // The first paragraph takes text page characters 0 to 59, so index 60 between the two belongs
    // to neither.
    EXPECT_EQ(61, Paragraph(1)->GetFirstCharIndex());
}

TEST_F(ParagraphTest, TheQuadEnclosesTheParagraphAndFindsItAtAPoint)
{
    ASSERT_TRUE(Analyse(TwoParagraphContent()));
    float quad[8];
    Paragraph(0)->GetQuad(quad);
    // Lower-left, lower-right, upper-right, upper-left.
    EXPECT_NEAR(72, quad[0], 0.01);
    // The four equalities make the quad an upright rectangle: level bottom and top edges, vertical
    // right and left edges.
    EXPECT_EQ(quad[1], quad[3]);
    EXPECT_EQ(quad[2], quad[4]);
    EXPECT_EQ(quad[5], quad[7]);
    EXPECT_EQ(quad[0], quad[6]);
    EXPECT_LT(quad[1], 686);  // below the second baseline
    EXPECT_GT(quad[5], 700);  // above the first

    // The last two points miss on one axis each: 650 lies in the gap between the paragraphs, and x
    // 400 lies to the right of the lines.
    const PointF inFirst{100, 690}, inSecond{100, 590}, between{100, 650}, beside{400, 690};
    EXPECT_EQ(Paragraph(0), m_analyser->ParagraphAt(&inFirst));
    EXPECT_EQ(Paragraph(1), m_analyser->ParagraphAt(&inSecond));
    EXPECT_EQ(nullptr, m_analyser->ParagraphAt(&between));
    EXPECT_EQ(nullptr, m_analyser->ParagraphAt(&beside));
    EXPECT_EQ(nullptr, m_analyser->ParagraphAt(nullptr));
}

TEST_F(ParagraphTest, PointsGiveCharactersAndCaretPositions)
{
    ASSERT_TRUE(Analyse(TwoParagraphContent()));
    IPD_Paragraph* paragraph = Paragraph(0);
    const PointF inQ = MiddleOf(paragraph, 4);
    EXPECT_EQ(4, paragraph->GetCharIndexAtPoint(&inQ));
    EXPECT_EQ(4, paragraph->IndexAtPoint(&inQ));

    PointF upperLeft, lowerRight;
    paragraph->GetCharPosition(4, &upperLeft, &lowerRight);
    // One unit inside each edge of character 4, so the two points fall on different sides of its
    // middle and give the caret before it and the caret after it.
    const PointF leftHalf{upperLeft.x + 1, inQ.y}, rightHalf{lowerRight.x - 1, inQ.y};
    EXPECT_EQ(4, paragraph->PositionAtPoint(&leftHalf));
    EXPECT_EQ(5, paragraph->PositionAtPoint(&rightHalf));
    // Beyond the end of the first line: after its last character, where its line end stands.
    const PointF pastLine{300, inQ.y};
    EXPECT_EQ(31, paragraph->PositionAtPoint(&pastLine));
    // A character lookup gives the last visible character, 30, where the caret lookup gives 31.
    EXPECT_EQ(30, paragraph->GetCharIndexAtPoint(&pastLine));
    EXPECT_EQ(-1, paragraph->PositionAtPoint(nullptr));
    EXPECT_EQ(-1, paragraph->GetCharIndexAtPoint(nullptr));
}

TEST_F(ParagraphTest, ParagraphRangeTakesTheAskedLines)
{
    ASSERT_TRUE(Analyse(TwoParagraphContent()));
    IPD_Paragraph* paragraph = Paragraph(0);
    // The range arguments work both ways: they go in as the first and last line to consider and
    // come back as character positions.
    int first = 0, last = paragraph->CountLines() - 1;
    ASSERT_EQ(1, paragraph->GetParagraphRange(40, &first, &last));
    EXPECT_EQ(0, first);
    EXPECT_EQ(59, last);

    first = last = 1;
    EXPECT_EQ(0, paragraph->GetParagraphRange(4, &first, &last));  // on the other line
    EXPECT_EQ(1, first);
    ASSERT_EQ(1, paragraph->GetParagraphRange(40, &first, &last));
    EXPECT_EQ(32, first);
    EXPECT_EQ(59, last);
    EXPECT_EQ(0, paragraph->GetParagraphRange(60, &first, &last));
    EXPECT_EQ(0, paragraph->GetParagraphRange(0, nullptr, &last));
}

// One sentence lookup: the page content, the paragraph's index, a position in that paragraph and
// the text expected back.
struct SentenceCase {
    std::string content;
    int paragraph;
    int position;
    const char* sentence;
};

class Sentences : public ParagraphTest, public testing::WithParamInterface<SentenceCase> {};

TEST_P(Sentences, EndAtTerminatorsAndParagraphEnds)
{
    const SentenceCase& c = GetParam();
    ASSERT_TRUE(Analyse(c.content));
    // Paragraph returns null for an index out of range, and Sentence would dereference it.
    ASSERT_LT(c.paragraph, m_analyser->CountParagraphs());
    EXPECT_EQ(c.sentence, Sentence(Paragraph(c.paragraph), c.position));
}

// Position 8 in the "Pi" line is the 1 of 3.14, just after a full stop that ends nothing because a
// digit follows. Closing quotes stay with their sentence, and the space after a sentence counts as
// part of it but is left out of the returned text.
INSTANTIATE_TEST_SUITE_P(
    Paragraph, Sentences,
    testing::Values(SentenceCase{TwoParagraphContent(), 0, 6, "The quick brown fox."},
                    SentenceCase{TwoParagraphContent(), 0, 19, "The quick brown fox."},
                    SentenceCase{TwoParagraphContent(), 0, 20, "The quick brown fox."},  // the space after
                    // A sentence runs on over the line end.
                    SentenceCase{TwoParagraphContent(), 0, 23, "Jumps over\r\nthe lazy dog!"},
                    SentenceCase{TwoParagraphContent(), 0, 50, "Does it sleep?"},
                    SentenceCase{TwoParagraphContent(), 1, 3, "Second paragraph here."},
                    // The paragraph's end ends its last sentence.
                    SentenceCase{TextLine(72, 700, "Pi is 3.14 (about). No end"), 0, 23, "No end"},
                    SentenceCase{TextLine(72, 700, "Pi is 3.14 (about). No end"), 0, 8, "Pi is 3.14 (about)."},
                    SentenceCase{TextLine(72, 700, "He said \"Stop!\" Then left."), 0, 2, "He said \"Stop!\""},
                    // 中文您好。中文: the full-width stop ends a sentence without a space.
                    SentenceCase{"BT /F2 12 Tf 72 700 Td <0001000200030004000500010002> Tj ET", 0, 1,
                                 "\xe4\xb8\xad\xe6\x96\x87\xe6\x82\xa8\xe5\xa5\xbd\xe3\x80\x82"},
                    SentenceCase{"BT /F2 12 Tf 72 700 Td <0001000200030004000500010002> Tj ET", 0, 6,
                                 "\xe4\xb8\xad\xe6\x96\x87"}));

// The word, sentence and paragraph double-clicks map paragraph positions back onto the text
// page by probing the middle of each end character's left edge.
TEST_F(ParagraphTest, ProbesOfParagraphEndsLandOnTheSameTextPageCharacters)
{
    ASSERT_TRUE(Analyse(TwoParagraphContent()));
    const PointF q{100, 690};
    IPD_Paragraph* paragraph = m_analyser->ParagraphAt(&q);
    ASSERT_TRUE(paragraph);
    const int k = paragraph->GetCharIndexAtPoint(&q);
    ASSERT_GE(k, 0);
    auto probe = [&](int position, float xTolerance, float yTolerance) {
        // If the position were refused, the points would stay at -1 and the probe would land well
        // away from the text, which starts at x 72.
        PointF a{-1, -1}, b{-1, -1};
        paragraph->GetCharPosition(position, &a, &b);
        return Text()->GetCharIndexAtPos(PointF{a.x, b.y + (a.y - b.y) / 2}, xTolerance, yTolerance);
    };
    int lo = 0, hi = paragraph->CountLines() - 1;
    ASSERT_EQ(1, paragraph->GetParagraphRange(k, &lo, &hi));
    // Paragraph 0 begins at text page character 0, so positions and text page indexes agree here
    // without adding GetFirstCharIndex.
    EXPECT_EQ(0, probe(lo, 8, 8));
    EXPECT_EQ(59, probe(hi, 8, 8));

    lo = hi = -1;
    ASSERT_EQ(1, paragraph->GetSentenceRange(k, &lo, &hi));
    // The sentence runs from 21 to 44 across the line end, so the two probes hit different lines.
    // With no vertical tolerance, each has to fall within its character's own height.
    EXPECT_EQ("Jumps over\r\nthe lazy dog!", std::string(Text()->GetTextRange(probe(lo, 8, 0), probe(hi, 8, 0))));
}

TEST_F(ParagraphTest, AnalysingATextPageGivesTheSameParagraphs)
{
    ASSERT_TRUE(Analyse(TwoParagraphContent()));
    AnalyserPtr fromText(PDSDK_CreateLogicalStructAnalyser());
    TextPagePtr unloaded(Page()->GetTextPage());
    ASSERT_EQ(0, fromText->Analyse(unloaded.get()));  // loads it on the way
    EXPECT_EQ(1, unloaded->IsLoaded());
    ASSERT_EQ(m_analyser->CountParagraphs(), fromText->CountParagraphs());
    for (int i = 0; i < fromText->CountParagraphs(); ++i) {
        EXPECT_EQ(TextOf(Paragraph(i), 0, Paragraph(i)->CountChars() - 1),
                  TextOf(fromText->GetParagraph(i), 0, fromText->GetParagraph(i)->CountChars() - 1));
    }
}

TEST_F(ParagraphTest, NothingToAnalyseGivesNoParagraphs)
{
    ASSERT_TRUE(Analyse(TwoParagraphContent()));
    // The cast picks the overload, as a bare nullptr would fit both pointer types. The failed call
    // also drops the two paragraphs found before it.
    EXPECT_EQ(PD_ERROR, m_analyser->Analyse(static_cast<IPD_Page*>(nullptr)));
    EXPECT_EQ(0, m_analyser->CountParagraphs());
    EXPECT_EQ(PD_ERROR, m_analyser->Analyse(static_cast<IPD_TextPage*>(nullptr)));

    // A page with a stroked line and no text is analysed successfully and simply yields no
    // paragraphs.
    ASSERT_TRUE(Analyse("0 0 m 100 100 l S"));
    EXPECT_EQ(0, m_analyser->CountParagraphs());
    const PointF anywhere{100, 100};
    EXPECT_EQ(nullptr, m_analyser->ParagraphAt(&anywhere));
}

TEST_F(ParagraphTest, BadPositionsAreRefused)
{
    ASSERT_TRUE(Analyse(TwoParagraphContent()));
    IPD_Paragraph* paragraph = Paragraph(0);
    int first = -1, last = -1;
    EXPECT_EQ(0, paragraph->GetSentenceRange(-1, &first, &last));
    EXPECT_EQ(0, paragraph->GetSentenceRange(60, &first, &last));
    EXPECT_EQ(-1, first);
    PointF a{-1, -1};
    EXPECT_EQ(PD_ERROR, paragraph->GetCharPosition(60, &a, nullptr));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((PointF{-1, -1}), a);
    // Nothing can be compared afterwards; the check is that a null quad does not crash.
    paragraph->GetQuad(nullptr);
}

}  // namespace
}  // namespace orvend::test
