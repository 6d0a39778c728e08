// An edit changes only what the user changed: a word replaced as search and replace does it, or
// text typed into a paragraph of a real document (a pdfTeX paper with ligatures, line-end hyphens
// and first-line indents, a justified groff book page, a Chinese page whose every line is a block
// of its own), saved, then read with `mutool draw -F txt` and drawn again. The saved text differs
// from the original by exactly the edit, and no pixel row outside the lines from the edited one
// to the end of its reflow changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "ContentFixtures.h"
#include "FragmentTestSupport.h"
#include "ParagraphEditFixture.h"

namespace orvend::test {
namespace {

constexpr int kRenderDpi = 96;
constexpr unsigned kInkColour = 0xFF000000;

// Text as a reader compares it: line-end hyphens joined to the rest of their word, white space
// dropped (CJK text has none, and a reflow moves line ends).
std::string Compact(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (c == ' ' || c == '\n' || c == '\r' || c == '\f' || c == '\t')
            continue;
        out += c;
    }
    return out;
}

std::string ReplacedOnce(std::string text, const std::string& what, const std::string& by)
{
    const size_t at = text.find(what);
    if (at == std::string::npos || text.find(what, at + 1) != std::string::npos)
        return "(not found exactly once: " + what + ")";
    return text.replace(at, what.size(), by);
}

// Page rows (at kRenderDpi) where the two drawings differ.
std::vector<int> ChangedRows(IPD_DIBitmap* a, IPD_DIBitmap* b)
{
    std::vector<int> rows;
    for (int y = 0; y < std::min(a->GetHeight(), b->GetHeight()); ++y) {
        const uint8_t* p = a->GetBuffer() + y * a->GetStride();
        const uint8_t* q = b->GetBuffer() + y * b->GetStride();
        for (int x = 0; x < std::min(a->GetWidth(), b->GetWidth()) * 4; ++x) {
            if (std::abs(p[x] - q[x]) > 24) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

struct RewriteCase {
    const char* name;
    const char* file;
    const char* word;  // a word found once on the page
    const char* replacement;  // put in its place (search and replace)
    const char* typed;  // typed right before the word instead
    const char* firstWord;  // a word on the first line of its paragraph, after its first word
    bool justified;  // the paragraph is set justified
};

void PrintTo(const RewriteCase& value, std::ostream* out)
{
    *out << value.name;
}

class ParagraphRewriteTest : public ParagraphEditTest, public testing::WithParamInterface<RewriteCase> {
protected:
    struct Hit {
        IPD_Paragraph* paragraph = nullptr;
        int from = -1, to = -1;
    };

    // The paragraph and positions of a word's single occurrence, placed as the search pane
    // places a hit: by the middles of its first rectangle's left and last one's right edge.
    Hit Find(const char* word)
    {
        Hit hit;
        EngineRef<IPD_TextPage> text(m_page->GetTextPage());
        if (!text || text->Load() != 0 || text->FindStart(word, PD_FIND_MATCH_CASE, 0) != 1 || text->FindNext() <= 0)
            return hit;
        FloatRect first, last;
        const int count = text->CountMatchRects();
        if (count <= 0 || text->GetMatchRect(0, &first) != 0 || text->GetMatchRect(count - 1, &last) != 0)
            return hit;
        const PointF start{first.left, first.top - first.Height() / 2};
        const PointF end{last.right, last.top - last.Height() / 2};
        hit.paragraph = m_analyser->ParagraphAt(&start);
        if (hit.paragraph) {
            hit.from = hit.paragraph->PositionAtPoint(&start);
            hit.to = hit.paragraph->PositionAtPoint(&end);
        }
        return hit;
    }

    // The rows (at kRenderDpi) that each line of a paragraph covers now.
    std::vector<std::pair<int, int>> RowsOfLines(IPD_Paragraph* paragraph) const
    {
        std::vector<std::pair<int, int>> rows;
        const float height = m_page->GetHeight();
        const int count = paragraph->CountRangeRects(0, paragraph->CountChars());
        for (int i = 0; i < count; ++i) {
            float quad[8] = {};
            paragraph->GetRangeRect(i, quad);
            float top = quad[1], bottom = quad[1];
            for (int k = 3; k < 8; k += 2) {
                top = std::max(top, quad[k]);
                bottom = std::min(bottom, quad[k]);
            }
            rows.emplace_back(static_cast<int>(std::floor((height - top) * kRenderDpi / 72.0f)) - 2,
                              static_cast<int>(std::ceil((height - bottom) * kRenderDpi / 72.0f)) + 2);
        }
        return rows;
    }

    static void Widen(std::pair<int, int>& band, const std::vector<std::pair<int, int>>& rows, int first, int last)
    {
        for (int i = first; i <= std::min(last, static_cast<int>(rows.size()) - 1); ++i) {
            band.first = std::min(band.first, rows[static_cast<size_t>(i)].first);
            band.second = std::max(band.second, rows[static_cast<size_t>(i)].second);
        }
    }

    // Saves the page as it stands and checks what `mutool draw -F txt` reads and what the engine
    // draws of the saved file against the original: the text must be the expected one, and rows
    // may change only within the lines from `line` to the last line that reads differently.
    void ExpectOnlyTheEdit(IPD_Paragraph* paragraph, int line, const std::vector<std::string>& linesBefore,
                           const std::vector<std::pair<int, int>>& rowsBefore, const std::string& expected)
    {
        const std::vector<std::string> linesAfter = LinesOf(paragraph);
        // An edited paragraph reads the line end after a wrapped line as the space it stands for.
        const auto trimmed = [](std::string text) {
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            return text;
        };
        int lastChanged = line;
        for (size_t i = 0; i < std::max(linesBefore.size(), linesAfter.size()); ++i) {
            const bool same = i < linesBefore.size() && i < linesAfter.size() &&
                trimmed(linesBefore[i]) == trimmed(linesAfter[i]);
            if (!same)
                lastChanged = static_cast<int>(i);
            if (!same && static_cast<int>(i) < line)
                ADD_FAILURE() << "line " << i << " before the edited one changed: " << linesAfter[i];
        }
        std::pair<int, int> band{1 << 30, -1};
        Widen(band, rowsBefore, line, lastChanged);
        Widen(band, RowsOfLines(paragraph), line, lastChanged);
        const int top = band.first, bottom = band.second;

        ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("edited.pdf")));
        EXPECT_EQ(expected, Compact(MutoolText(PathIn("edited.pdf"))));
        int status = -1;
        DocumentPtr saved = LoadDocument(PathIn("edited.pdf"), &status);
        ASSERT_EQ(PD_LOAD_OK, status);
        PagePtr savedPage(saved->GetPage(0));
        EngineRef<IPD_DIBitmap> after(RenderAt(savedPage.get(), kRenderDpi));
        ASSERT_TRUE(after && m_before);
        const std::vector<int> rows = ChangedRows(m_before.get(), after.get());
        EXPECT_FALSE(rows.empty()) << "nothing was drawn differently";
        for (int row : rows)
            EXPECT_TRUE(row >= top && row <= bottom)
                << "row " << row << " changed outside the edited lines (rows " << top << "-" << bottom << ")";
        RecordProperty("changed_lines", std::to_string(lastChanged - line + 1));
    }

    void OpenCase()
    {
        ASSERT_TRUE(OpenFile(DataFile(GetParam().file)));
        m_original = Compact(MutoolText(DataFile(GetParam().file)));
        ASSERT_FALSE(m_original.empty());
        m_before.reset(RenderAt(m_page.get(), kRenderDpi));
        ASSERT_TRUE(m_before);
    }

    std::string m_original;
    EngineRef<IPD_DIBitmap> m_before;
};

const RewriteCase kCases[] = {
    {"tex_paper", "tex-paper.pdf", "reports", "notes", "new ", "harbour", true},
    {"groff_book", "groff-book.pdf", "reports", "accounts", "new ", "harbour", true},
    {"cjk", "cjk.pdf", "系统字体", "本机字库", "四个汉字", "删除原来", true},
};

TEST_P(ParagraphRewriteTest, ReplacingAWordChangesOnlyThatWordAndTheLinesItReflows)
{
    const RewriteCase& c = GetParam();
    OpenCase();
    const Hit hit = Find(c.word);
    ASSERT_NE(nullptr, hit.paragraph);
    ASSERT_LT(hit.from, hit.to);
    const std::vector<std::string> linesBefore = LinesOf(hit.paragraph);
    const int line = static_cast<int>(std::find_if(linesBefore.begin(), linesBefore.end(),
                                                   [&](const std::string& l) {
                                                       return l.find(c.word) != std::string::npos;
                                                   }) -
                                      linesBefore.begin());
    ASSERT_GT(line, 0) << "the word should lie below the paragraph's first line";
    const std::vector<std::pair<int, int>> rowsBefore = RowsOfLines(hit.paragraph);
    UndoPtr undo(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_INSERT));
    PD_ParaReplacement result;
    ASSERT_EQ(1, PDSDK_ReplaceParagraphText(m_analyser.get(), hit.paragraph, hit.from, hit.to, c.replacement,
                                            undo.get(), &result));
    EXPECT_EQ(0, result.renumbered);
    ExpectOnlyTheEdit(hit.paragraph, line, linesBefore, rowsBefore,
                      ReplacedOnce(m_original, Compact(c.word), Compact(c.replacement)));
}

TEST_P(ParagraphRewriteTest, TypingIntoAParagraphChangesOnlyTheTypedTextAndTheLinesItReflows)
{
    const RewriteCase& c = GetParam();
    OpenCase();
    const Hit hit = Find(c.word);
    ASSERT_NE(nullptr, hit.paragraph);
    const std::vector<std::string> linesBefore = LinesOf(hit.paragraph);
    const int line = static_cast<int>(std::find_if(linesBefore.begin(), linesBefore.end(),
                                                   [&](const std::string& l) {
                                                       return l.find(c.word) != std::string::npos;
                                                   }) -
                                      linesBefore.begin());
    ASSERT_GT(line, 0);
    const std::vector<std::pair<int, int>> rowsBefore = RowsOfLines(hit.paragraph);
    // Typed as the editing tool types: one character after another, each its own step.
    int caret = hit.from;
    for (char32_t ch : Utf32(c.typed)) {
        std::string one;
        if (ch < 0x80) {
            one = std::string(1, static_cast<char>(ch));
        } else {
            one = {static_cast<char>(0xE0 | (ch >> 12)), static_cast<char>(0x80 | ((ch >> 6) & 0x3F)),
                   static_cast<char>(0x80 | (ch & 0x3F))};
        }
        UndoPtr undo(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_INSERT));
        ASSERT_EQ(1, hit.paragraph->InsertText(caret, nullptr, 0, kInkColour, one.c_str(), 0, 0, -1, undo.get()));
        caret = hit.paragraph->GetEditPosition();
    }
    ExpectOnlyTheEdit(hit.paragraph, line, linesBefore, rowsBefore,
                      ReplacedOnce(m_original, Compact(c.word), Compact(std::string(c.typed) + c.word)));
}

// Text typed into a paragraph's first line: the reflowed lines keep the paragraph's first-line
// indent and, in a justified paragraph, end flush at its right edge as the page's lines do.
TEST_P(ParagraphRewriteTest, AReflowedParagraphKeepsItsIndentAndJustification)
{
    const RewriteCase& c = GetParam();
    OpenCase();
    const Hit hit = Find(c.firstWord);
    ASSERT_NE(nullptr, hit.paragraph);
    IPD_Paragraph* paragraph = hit.paragraph;
    const std::vector<std::string> linesBefore = LinesOf(paragraph);
    ASSERT_NE(std::string::npos, linesBefore.front().find(c.firstWord));
    // The right edge of each line's last character that is not white space.
    const auto lineEnds = [paragraph] {
        std::vector<float> ends;
        for (int p = 0; p < paragraph->CountChars();) {
            const int end = paragraph->LineEnd(p);
            int k = end - 1;
            for (; k > p; --k) {
                const std::string text = paragraph->GetText(k, k);
                if (text != " " && text != "\r\n" && !text.empty())
                    break;
            }
            PointF upperLeft, lowerRight;
            paragraph->GetCharPosition(k, &upperLeft, &lowerRight);
            ends.push_back(lowerRight.x);
            const int next = paragraph->MovePosition(end, PD_MOVE_RIGHT);
            if (next <= p)
                break;
            p = paragraph->LineStart(next) > p ? paragraph->LineStart(next) : next;
        }
        return ends;
    };
    PointF indent, bottom;
    ASSERT_EQ(0, paragraph->GetCaretLine(0, &indent, &bottom));
    const std::vector<float> endsBefore = lineEnds();
    const std::vector<std::pair<int, int>> rowsBefore = RowsOfLines(paragraph);
    UndoPtr undo(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_INSERT));
    ASSERT_EQ(1, paragraph->InsertText(hit.from, nullptr, 0, kInkColour, c.typed, 0, 0, -1, undo.get()));
    EXPECT_EQ(c.justified ? PD_ALIGN_JUSTIFY : PD_ALIGN_LEFT, paragraph->GetAlignmentAt(0));
    PointF indentAfter;
    ASSERT_EQ(0, paragraph->GetCaretLine(0, &indentAfter, &bottom));
    EXPECT_NEAR(indent.x, indentAfter.x, 0.01f) << "the first line lost its indent";
    const std::vector<float> endsAfter = lineEnds();
    ASSERT_EQ(endsBefore.size(), endsAfter.size());
    // Every line but the last ends where it ended: flush right when justified.
    for (size_t i = 0; c.justified && i + 1 < endsAfter.size(); ++i)
        EXPECT_NEAR(endsBefore[i], endsAfter[i], 1.0f) << "line " << i << " is no longer flush right";
    ExpectOnlyTheEdit(paragraph, 0, linesBefore, rowsBefore,
                      ReplacedOnce(m_original, Compact(c.firstWord), Compact(std::string(c.typed) + c.firstWord)));
}

INSTANTIATE_TEST_SUITE_P(RealFiles, ParagraphRewriteTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RewriteCase>& info) { return info.param.name; });

// Paragraphs follow the page's layout: an indented line after a short one starts a paragraph
// (the pdfTeX and groff pages run their paragraphs on in one block), and lines that are blocks
// of their own make one paragraph when each runs on from a full line before it (the CJK page).
TEST_F(ParagraphEditTest, ParagraphsEndWhereTheLayoutEndsThem)
{
    struct Case {
        const char* file;
        const char* word;
        const char* starts;
        const char* ends;
    };
    const Case cases[] = {
        {"tex-paper.pdf", "harbour", "The first company", "confidential file."},
        {"tex-paper.pdf", "conflict", "A second paragraph", "difficult conditions."},
        {"groff-book.pdf", "harbour", "The first company", "confidential file."},
        {"cjk.pdf", "检验页面", "本文档用于", "完全一样。"},
        {"cjk.pdf", "删除原来", "段落编辑时", "几兆字节。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.word);
        ASSERT_TRUE(OpenFile(DataFile(c.file)));
        EngineRef<IPD_TextPage> text(m_page->GetTextPage());
        ASSERT_EQ(0, text->Load());
        ASSERT_EQ(1, text->FindStart(c.word, PD_FIND_MATCH_CASE, 0));
        ASSERT_GT(text->FindNext(), 0);
        FloatRect box;
        ASSERT_EQ(0, text->GetMatchRect(0, &box));
        const PointF middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        IPD_Paragraph* paragraph = m_analyser->ParagraphAt(&middle);
        ASSERT_NE(nullptr, paragraph);
        const std::string whole = Compact(TextOf(paragraph));
        EXPECT_EQ(0u, whole.find(Compact(c.starts))) << whole;
        EXPECT_EQ(whole.size() - Compact(c.ends).size(), whole.rfind(Compact(c.ends))) << whole;
    }
}

// Text that would need a line more than the room below the paragraph holds is refused: nothing
// is written over the next paragraph.
TEST_F(ParagraphEditTest, AReflowThatWouldCoverTheTextBelowIsRefused)
{
    ASSERT_TRUE(OpenFile(DataFile("cjk.pdf")));
    const std::string before = MutoolText(DataFile("cjk.pdf"));
    EngineRef<IPD_TextPage> text(m_page->GetTextPage());
    ASSERT_EQ(0, text->Load());
    ASSERT_EQ(1, text->FindStart("几兆字节", PD_FIND_MATCH_CASE, 0));
    ASSERT_GT(text->FindNext(), 0);
    FloatRect box;
    ASSERT_EQ(0, text->GetMatchRect(0, &box));
    const PointF middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    IPD_Paragraph* paragraph = m_analyser->ParagraphAt(&middle);
    ASSERT_NE(nullptr, paragraph);
    const int end = paragraph->CountChars();
    UndoPtr undo(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_INSERT));
    // Room is left on the last line: a few characters go in.
    ASSERT_EQ(1, paragraph->InsertText(end, nullptr, 0, kInkColour, "四个汉字", 0, 0, -1, undo.get()));
    const std::string fits = TextOf(paragraph);
    // A whole line more does not fit above the next paragraph.
    const std::string line = "这一句很长的文字需要整整一行以上的位置才能放得下因此会盖住下一段落的开头部分";
    EXPECT_EQ(0,
              paragraph->InsertText(paragraph->GetEditPosition(), nullptr, 0, kInkColour, line.c_str(), 0, 0, -1,
                                    undo.get()));
    EXPECT_EQ(fits, TextOf(paragraph));
    ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("edited.pdf")));
    EXPECT_EQ(Compact(ReplacedOnce(before, "几兆字节。", "几兆字节。四个汉字")), Compact(MutoolText(PathIn("edited.pdf"))));
}

}  // namespace
}  // namespace orvend::test
