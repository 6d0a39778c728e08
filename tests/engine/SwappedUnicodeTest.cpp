// Text of a font whose map to Unicode has each character's two bytes swapped (as a real scan's
// layer written by a picture editor has: "Black" read "䈀氀愀挀欀") reads right, while a map to
// characters U+xx00 that the font's own glyphs do not contradict stays as written.
#include <cstdio>
#include <string>

#include "TextPageFixtures.h"

namespace orvend::test {
namespace {

const char kFace[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A ToUnicode map of single-byte codes to the given UTF-16 values.
std::string UnicodeMap(const std::string& pairs, int count)
{
    const std::string map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Swapped def "
                            "1 begincodespacerange <00> <FF> endcodespacerange " +
        std::to_string(count) + " beginbfchar " + pairs + " endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
    return "<< /Length " + std::to_string(map.size()) + " >>\nstream\n" + map + "\nendstream";
}

// The map of every printable ASCII code to its character with the bytes swapped: <41> <4100>.
std::string SwappedMap()
{
    std::string pairs;
    char pair[32];
    for (int code = 0x20; code < 0x7F; ++code) {
        std::snprintf(pair, sizeof pair, "<%02X> <%02X00> ", code, code);
        pairs += pair;
    }
    return UnicodeMap(pairs, 0x7F - 0x20);
}

// A page of one line in DejaVu Sans (embedded, WinAnsi) read through the swapped map (F1), and
// the letter A read through a map that gives it as U+4E00 (F2).
std::string SwappedPdf(const std::string& face)
{
    const std::string content = "BT /F1 24 Tf 72 700 Td (Pure Magenta) Tj ET\nBT /F2 24 Tf 72 600 Td (A) Tj ET\n";
    auto font = [](int map) {
        return "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R "
               "/ToUnicode " + std::to_string(map) + " 0 R >>";
    };
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> "
                     "/Contents 9 0 R >>",
                     font(8), font(10),
                     "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
                     "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 7 0 R >>",
                     "<< /Length " + std::to_string(face.size()) + " /Length1 " + std::to_string(face.size()) +
                         " >>\nstream\n" + face + "\nendstream",
                     SwappedMap(),
                     "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                     UnicodeMap("<41> <4E00>", 1)});
}

class SwappedUnicodeTest : public TextPageTest {};

TEST_F(SwappedUnicodeTest, TextOfAMapWithSwappedBytesReadsRight)
{
    const std::string face = ReadFileBytes(kFace);
    if (face.empty())
        GTEST_SKIP() << "DejaVu Sans is not installed (Debian package fonts-dejavu-core)";
    WriteFileBytes(PathIn("swapped.pdf"), SwappedPdf(face));
    int status = -1;
    m_document = LoadDocument(PathIn("swapped.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    m_page.reset(m_document->GetPage(0));
    ASSERT_TRUE(m_page);
    m_text.reset(m_page->GetTextPage());
    ASSERT_TRUE(m_text);
    ASSERT_EQ(0, m_text->Load());
    const std::string text = AllText();
    EXPECT_NE(text.find("Pure Magenta"), std::string::npos) << text;
    // The letter A drawn and read as U+4E00: nothing says the map is wrong.
    EXPECT_NE(text.find("\xE4\xB8\x80"), std::string::npos) << text;
    // Paragraphs, which converters read, are read through the same text.
    AnalyserPtr analyser(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_TRUE(analyser);
    ASSERT_EQ(0, analyser->Analyse(m_page.get()));
    std::string paragraphs;
    for (int p = 0; p < analyser->CountParagraphs(); ++p)
        if (IPD_Paragraph* paragraph = analyser->GetParagraph(p))
            for (int i = 0; i < paragraph->CountChars(); ++i)
                if (const char* character = paragraph->GetText(i, i))
                    paragraphs += character;
    EXPECT_NE(paragraphs.find("Pure Magenta"), std::string::npos) << paragraphs;
}

}  // namespace
}  // namespace orvend::test
