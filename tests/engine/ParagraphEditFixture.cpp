/*
 * Loads a document, takes its first page and has the analyser find the paragraphs, keeping all
 * three in the fixture's members. Open writes a fixture file first and then takes the same path as
 * OpenFile. The remaining methods are static readers that turn a paragraph into text, lines,
 * content operators or points for tests to compare.
 */
#include "ParagraphEditFixture.h"

#include "engine/ParagraphImpl.h"
#include "engine/UnicodeText.h"
#include "engine/fonts/ContentFragmentWriter.h"

namespace orvend::test {

bool ParagraphEditTest::Open(const std::vector<FixtureLine>& lines)
{
    return WriteFontFixture(PathIn("fixture.pdf"), lines) && OpenFile(PathIn("fixture.pdf"));
}

bool ParagraphEditTest::OpenFile(const std::string& path)
{
    int status = -1;
    // A test may open a second file, so the old analyser and page go before the document they came
    // from is replaced.
    m_analyser.reset();
    m_page.reset();
    m_document = LoadDocument(path, &status);
    EXPECT_EQ(PD_LOAD_OK, status);
    if (status != PD_LOAD_OK)
        return false;
    m_page.reset(m_document->GetPage(0));
    m_analyser.reset(PDSDK_CreateLogicalStructAnalyser());
    return m_page && m_analyser && m_page->Parse() == 0 && m_analyser->Analyse(m_page.get()) == 0;
}

std::string ParagraphEditTest::TextOf(IPD_Paragraph* paragraph)
{
    if (paragraph->CountChars() == 0)
        return "";
    // The end position is inclusive, so an empty paragraph would ask for 0 to -1; it returns early
    // above.
    const char* text = paragraph->GetText(0, paragraph->CountChars() - 1);
    return text ? text : "<null>";
}

std::vector<std::string> ParagraphEditTest::LinesOf(IPD_Paragraph* paragraph)
{
    std::vector<std::string> lines;
    int currentStart = -1;
    for (int p = 0; p < paragraph->CountChars(); ++p) {
        const int start = paragraph->LineStart(p);
        // A new line begins wherever LineStart changes: with starts 0 and 13, positions 0 to 12
        // fill the first string and 13 onwards the second.
        if (start != currentStart) {
            lines.emplace_back();
            currentStart = start;
        }
        const char* text = paragraph->GetText(p, p);
        // A line break is one position read as "\r\n"; it is left out of the text but can still
        // open a line, which then stays empty.
        if (text && std::string(text) != "\r\n")
            lines.back() += text;
    }
    return lines;
}

std::string ParagraphEditTest::ContentOf(IPD_Paragraph* paragraph)
{
    const engine::TextFragment fragment = engine::ParagraphImpl::From(paragraph)->Fragment();
    return engine::ContentFragmentWriter::Write(fragment, [](const engine::FontImpl& font) {
        return std::string(const_cast<engine::FontImpl&>(font).GetBaseFontName());
    });
}

PointF ParagraphEditTest::CaretTop(IPD_Paragraph* paragraph, int position)
{
    PointF top{-1, -1}, bottom{-1, -1};
    EXPECT_EQ(0, paragraph->GetCaretLine(position, &top, &bottom));
    return top;
}

PointF ParagraphEditTest::MiddleOf(IPD_Paragraph* paragraph, int position)
{
    PointF upperLeft, lowerRight;
    EXPECT_EQ(0, paragraph->GetCharPosition(position, &upperLeft, &lowerRight));
    return PointF{(upperLeft.x + lowerRight.x) / 2, (upperLeft.y + lowerRight.y) / 2};
}

}  // namespace orvend::test
