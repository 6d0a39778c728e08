/*
 * Builds one-page PDFs in memory from a content stream and opens them through the engine as far as
 * a loaded text page. The content helpers return plain PDF operators that can be joined end to
 * end; TextPagePdf wraps them in a document, and Open writes that to text.pdf and fills the
 * fixture's members in the order document, page, text. AllText and IndexOf read the text page that
 * Open left behind, so they need a successful Open first.
 */
#include "TextPageFixtures.h"

#include <sstream>

namespace orvend::test {

std::string TextPagePdf(const std::string& content, int rotate)
{
    // Identity-H codes with a ToUnicode map: text extraction then needs no CJK font or CMap
    // file, whatever the MuPDF build carries.
    const std::string cjkFont = "<< /Type /Font /Subtype /Type0 /BaseFont /CJKTest /Encoding /Identity-H "
                                "/ToUnicode 7 0 R /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 "
                                "/BaseFont /CJKTest /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                                "/Supplement 0 >> /DW 1000 /FontDescriptor << /Type /FontDescriptor /FontName /CJKTest "
                                "/Flags 4 /FontBBox [0 -120 1000 880] /ItalicAngle 0 /Ascent 880 /Descent -120 "
                                "/CapHeight 700 /StemV 80 >> >>] >>";
    const std::string toUnicode = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                  "/CMapName /CJKTest def /CMapType 2 def\n"
                                  "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                                  "5 beginbfchar <0001> <4E2D> <0002> <6587> <0003> <60A8> <0004> <597D> "
                                  "<0005> <3002> endbfchar\n"
                                  "endcmap CMapName currentdict /CMap defineresource pop end end";
    // The references inside these strings rely on each object's place in the list, counted from 1:
    // page 3, content 4, Helvetica 5, CID font 6, ToUnicode stream 7. An object inserted in the
    // middle shifts the later numbers.
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " + std::to_string(rotate) +
                         " /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> /Contents 4 0 R >>",
                     "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                     "/Encoding /WinAnsiEncoding >>",
                     cjkFont,
                     "<< /Length " + std::to_string(toUnicode.size()) + " >>\nstream\n" + toUnicode + "\nendstream"});
}

std::string TextLine(float x, float y, const std::string& text)
{
    std::ostringstream out;
    // BT resets the text matrix, so Td places every line from the page origin, not relative to the
    // line before.
    out << "BT /F1 " << kFontSize << " Tf " << x << ' ' << y << " Td (" << text << ") Tj ET\n";
    return out.str();
}

std::string TwoParagraphContent()
{
    return TextLine(72, 700, "The quick brown fox. Jumps over") + TextLine(72, 686, "the lazy dog! Does it sleep?") +
        TextLine(72, 600, "Second paragraph here.") + TextLine(72, 586, "It has two lines.");
}

bool TextPageTest::Open(const std::string& content, int rotate)
{
    WriteFileBytes(PathIn("text.pdf"), TextPagePdf(content, rotate));
    int status = -1;
    m_document = LoadDocument(PathIn("text.pdf"), &status);
    EXPECT_EQ(PD_LOAD_OK, status);
    // ASSERT macros only work in functions returning void, hence EXPECT followed by an early
    // return.
    if (status != PD_LOAD_OK)
        return false;
    m_page.reset(m_document->GetPage(0));
    EXPECT_TRUE(m_page);
    if (!m_page || m_page->Parse() != 0)
        return false;
    m_text.reset(m_page->GetTextPage());
    EXPECT_TRUE(m_text);
    if (!m_text)
        return false;
    EXPECT_EQ(0, m_text->IsLoaded());
    EXPECT_EQ(0, m_text->Load());
    return m_text->IsLoaded() == 1;
}

std::string TextPageTest::AllText()
{
    // The last index is inclusive, so an empty page asks for 0 to -1 and gets null, which becomes
    // an empty string.
    const char* text = m_text->GetTextRange(0, m_text->CountChars() - 1);
    return text ? text : "";
}

int TextPageTest::IndexOf(const std::string& s)
{
    // Each line end is one character but two bytes ("\r\n"); count characters, not bytes.
    const std::string all = AllText();
    const size_t at = all.find(s);
    if (at == std::string::npos)
        return -1;
    int index = 0;
    // For "the" in the two-paragraph text the byte offset is 33; the '\n' after '\r' is skipped,
    // which gives index 32. UTF-8 continuation bytes are skipped too, so a Chinese character
    // counts once.
    for (size_t i = 0; i < at; ++i) {
        const unsigned char c = static_cast<unsigned char>(all[i]);
        if ((c & 0xC0) == 0x80 || (c == '\n' && i > 0 && all[i - 1] == '\r'))
            continue;
        ++index;
    }
    return index;
}

}  // namespace orvend::test
