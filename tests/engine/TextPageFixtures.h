#pragma once
// Pages with known text at known places for the text page, find and paragraph tests.
#include <string>

#include "DocumentTestSupport.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Paragraph.h"
#include "engine/IPD_TextPage.h"

namespace orvend::test {

using TextPagePtr = EngineRef<IPD_TextPage>;
using AnalyserPtr = EngineRef<IPD_LogicalStructAnalyser>;

// Font size and line spacing of the text written by TextLine.
constexpr float kFontSize = 12;

// A PDF of one 612 x 792 page whose content stream is content. Fonts: /F1 Helvetica,
// /F2 a CID font whose two-byte codes 1 to 5 read as 中文您好。
std::string TextPagePdf(const std::string& content, int rotate = 0);

// Content that writes text (Latin-1 bytes, no parentheses or backslashes) in Helvetica 12 with
// its baseline starting at (x, y).
std::string TextLine(float x, float y, const std::string& text);

// Two paragraphs, two lines each, baselines at 700/686 and 600/586, starting at x = 72:
//   "The quick brown fox. Jumps over" / "the lazy dog! Does it sleep?"
//   "Second paragraph here." / "It has two lines."
std::string TwoParagraphContent();

// Opens a text page: writes the PDF, loads the document, parses the page and loads its text.
class TextPageTest : public EngineDocumentTest {
protected:
    // False (with a test failure) when anything on the way fails.
    bool Open(const std::string& content, int rotate = 0);
    IPD_TextPage* Text() const { return m_text.get(); }
    IPD_Page* Page() const { return m_page.get(); }

    // Index of the first character of the first occurrence of s in the page's text.
    int IndexOf(const std::string& s);
    std::string AllText();

    // Members are released in reverse order: text page, page, document.
    DocumentPtr m_document;
    PagePtr m_page;
    TextPagePtr m_text;
};

}  // namespace orvend::test
