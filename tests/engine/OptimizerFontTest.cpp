// The optimiser's font pass on real files: DejaVu faces embedded whole (a simple TrueType font
// and an Identity-H CID font) are cut to the glyphs the pages, a form XObject, an annotation's
// appearance and a hidden layer use; pages draw the same pixels, text reads the same, qpdf accepts
// the file. Fonts the form's fields use and the low level stay whole; bare CFF programs (simple
// and CID-keyed) are cut too, and a font embedded for every field is stored once.
#include <gtest/gtest.h>

#include <hb.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "RenderFixtures.h"
#include "common/OfdBuilder.h"
#include "common/PdfBuilder.h"
#include "engine/EngineContext.h"
#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "engine/fonts/FontProgram.h"
#include "engine/optimize/Type1Cutter.h"
#include "engine/optimize/Type1ToCff.h"
#include "OtherReaders.h"

namespace {

using orvend::engine::FontProgram;
using orvend::test::DrawFirstPage;
using orvend::test::GreyRaster;
using orvend::test::ReadBytes;
using orvend::test::Reader;
using orvend::test::ReaderName;
using orvend::test::ScratchFolder;

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const std::string kLatinModern = "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf";  // CFF outlines
const std::string kSerifText = "Serif words";  // shown with the CID font
const std::string kUnusedLetters = "Z@";  // in no text of the file

std::string DeflateBest(const std::string& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

std::string StreamObject(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string FontFile(const std::string& path)
{
    const std::string bytes = ReadBytes(path);
    return StreamObject("/Length1 " + std::to_string(bytes.size()) + " /Filter /FlateDecode", DeflateBest(bytes));
}

int Width(const FontProgram& face, unsigned glyph)
{
    return face.Advance(glyph) * 1000 / face.Metrics().unitsPerEm;
}

enum class Field {
    None,
    InDefaults,  // a text field; its appearance and the form's default resources use the sans font
    AppearanceOnly,  // a text field whose appearance alone uses the sans font
    ReadOnly,  // a read-only text field whose appearance alone uses the sans font
};

struct Variant {
    Field field = Field::None;
    bool tagged = false;  // the sans font is embedded whole but named as a subset
};

// Two pages: page 1 shows the sans font (simple, WinAnsi) and the serif font (Type0, codes are
// glyph ids), a line in a hidden layer and an annotation whose appearance uses the sans font;
// page 2 draws a form XObject with sans text.
std::vector<std::string> Objects(const Variant& variant)
{
    const auto sans = FontProgram::Open(kSans, 0);
    const auto serif = FontProgram::Open(kSerif, 0);
    std::string widths;
    for (char32_t c = 32; c <= 126; ++c)
        widths += std::to_string(Width(*sans, sans->GlyphOf(c))) + " ";
    std::string codes, cidWidths, toUnicode;
    for (char c : kSerifText) {
        const unsigned glyph = serif->GlyphOf(static_cast<char32_t>(c));
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", glyph);
        codes += hex;
        cidWidths += std::to_string(glyph) + " [" + std::to_string(Width(*serif, glyph)) + "] ";
        char unicode[8];
        std::snprintf(unicode, sizeof unicode, "%04X", static_cast<unsigned>(c));
        toUnicode += "<" + std::string(hex) + "> <" + unicode + ">\n";
    }
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /U def "
                             "1 begincodespacerange <0000> <FFFF> endcodespacerange " +
                             std::to_string(kSerifText.size()) + " beginbfchar\n" + toUnicode +
                             "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
    const std::string sansName = variant.tagged ? "/ABCDEF+DejaVuSans" : "/DejaVuSans";
    const bool hasField = variant.field != Field::None;
    std::string form;
    if (hasField) {
        const std::string defaults = variant.field == Field::InDefaults ? "/Font << /F1 5 0 R >>" : "";
        form = " /AcroForm << /Fields [19 0 R] /DR << " + defaults + " >> /DA (/F1 12 Tf 0 g) >>";
    }
    const std::string fieldFlags = variant.field == Field::ReadOnly ? " /Ff 1" : "";
    return {
        "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [12 0 R] /D << /OFF [12 0 R] >> >>" + form + " >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 13 0 R /Annots [14 0 R" +
            std::string(hasField ? " 19 0 R" : "") +
            "] /Resources << /Font << /F1 5 0 R /F2 8 0 R >> /Properties << /L 12 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 16 0 R "
        "/Resources << /Font << /F1 5 0 R >> /XObject << /Fm 15 0 R >> >> >>",
        "<< /Type /Font /Subtype /TrueType /BaseFont " + sansName + " /FirstChar 32 /LastChar 126 /Widths [" + widths +
            "] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>",
        "<< /Type /FontDescriptor /FontName " + sansName +
            " /Flags 32 /FontBBox [-1021 -463 1793 1232] "
            "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 7 0 R >>",
        FontFile(kSans),
        "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSerif /Encoding /Identity-H /DescendantFonts [9 0 R] "
        "/ToUnicode 17 0 R >>",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSerif /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 10 0 R /CIDToGIDMap /Identity /DW 1000 /W [" +
            cidWidths + "] >>",
        "<< /Type /FontDescriptor /FontName /DejaVuSerif /Flags 6 /FontBBox [-770 -347 2105 1109] "
        "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 11 0 R >>",
        FontFile(kSerif),
        "<< /Type /OCG /Name (Hidden) >>",
        StreamObject("",
                     "BT /F1 24 Tf 40 760 Td (Hello, optimiser! 0123) Tj ET\n"
                     "BT /F2 20 Tf 40 700 Td <" +
                         codes +
                         "> Tj ET\n"
                         "/OC /L BDC BT /F1 24 Tf 40 640 Td (Wq) Tj ET EMC\n"
                         "q BT /F1 16 Tf 18 TL 40 600 Td [(Kern) -120 (ed)] TJ (Quoted) ' 1 0 (Vim) \" ET Q"),
        "<< /Type /Annot /Subtype /Square /Rect [300 100 400 200] /AP << /N 18 0 R >> >>",
        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 500 100] /Resources << /Font << /F1 5 0 R >> >>",
                     "BT /F1 18 Tf 10 10 Td (Form text: xyz) Tj ET"),
        StreamObject("", "q 1 0 0 1 40 600 cm /Fm Do Q BT /F1 12 Tf 40 500 Td (Second page) Tj ET"),
        StreamObject("", cmap),
        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /Font << /F1 5 0 R >> >>",
                     "BT /F1 30 Tf 10 40 Td (Jv) Tj ET"),
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [40 300 240 320] /P 3 0 R /DA (/F1 12 Tf 0 g) "
        "/V (Ann) /AP << /N 20 0 R >>" +
            fieldFlags + " >>",
        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /F1 5 0 R >> >>",
                     "/Tx BMC BT /F1 12 Tf 2 5 Td (Ann) Tj ET EMC"),
    };
}

struct FontInFile {
    std::string name;  // BaseFont
    std::string program;  // the decoded FontFile2, FontFile3 or FontFile
};

// The font named in page 1's resources and its program.
FontInFile ReadFont(const std::string& path, const char* resourceName)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    pdf_document* doc = pdf_open_document(ctx, path.c_str());
    pdf_obj* font = pdf_dict_gets(ctx, pdf_dict_getp(ctx, pdf_lookup_page_obj(ctx, doc, 0), "Resources/Font"), resourceName);
    FontInFile result;
    result.name = pdf_to_name(ctx, pdf_dict_get(ctx, font, PDF_NAME(BaseFont)));
    pdf_obj* descendant = pdf_array_get(ctx, pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts)), 0);
    pdf_obj* descriptor = pdf_dict_get(ctx, descendant ? descendant : font, PDF_NAME(FontDescriptor));
    pdf_obj* file = pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile2));
    if (!file)
        file = pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile3));
    if (!file)
        file = pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile));
    fz_buffer* buffer = pdf_load_stream(ctx, file);
    unsigned char* data = nullptr;
    const size_t length = fz_buffer_storage(ctx, buffer, &data);
    result.program.assign(reinterpret_cast<const char*>(data), length);
    fz_drop_buffer(ctx, buffer);
    pdf_drop_document(ctx, doc);
    return result;
}

// Whether the program draws the glyph of the character (has an outline for it).
bool HasOutline(const std::string& program, const FontProgram& face, char32_t c)
{
    hb_blob_t* blob = hb_blob_create(program.data(), static_cast<unsigned>(program.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hbFace = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(hbFace);
    hb_glyph_extents_t extents{};
    const bool drawn = hb_font_get_glyph_extents(font, face.GlyphOf(c), &extents) && extents.width != 0;
    hb_font_destroy(font);
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
    return drawn;
}

// Every page at 144 dpi, as RGB samples.
std::vector<std::vector<unsigned char>> RenderAll(const std::string& path)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    fz_document* doc = fz_open_document(ctx, path.c_str());
    std::vector<std::vector<unsigned char>> pages;
    for (int i = 0; i < fz_count_pages(ctx, doc); ++i) {
        fz_pixmap* pix = fz_new_pixmap_from_page_number(ctx, doc, i, fz_scale(2, 2), fz_device_rgb(ctx), 0);
        pages.emplace_back(pix->samples, pix->samples + static_cast<size_t>(pix->stride) * pix->h);
        fz_drop_pixmap(ctx, pix);
    }
    fz_drop_document(ctx, doc);
    return pages;
}

std::string TextOf(const std::string& path, const std::string& out)
{
    const std::string command = "mutool draw -q -F txt -o '" + out + "' '" + path + "' 2>/dev/null";
    EXPECT_EQ(0, std::system(command.c_str()));
    return ReadBytes(out);
}

bool QpdfChecks(const std::string& path)
{
    return std::system(("qpdf --check '" + path + "' > /dev/null 2>&1").c_str()) == 0;
}

class StopAt : public IPD_OptimizeProgress {
public:
    explicit StopAt(int percent) : m_percent(percent) {}
    bool OnProgress(int percent) override { return percent < m_percent; }

private:
    int m_percent;
};

class OptimizerFontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(0, PDF_LoadSDK(nullptr)); }

    void SetUp() override
    {
        if (!std::filesystem::exists(kSans) || !std::filesystem::exists(kSerif))
            GTEST_FAIL() << "fonts-dejavu-core is needed";
    }
    int Optimize(const std::string& in, const std::string& out, int level, IPD_OptimizeProgress* progress = nullptr)
    {
        EngineRef<IPD_Optimizer> optimizer(PDSDK_NewOptimizer());
        const int result = optimizer->Optimize(in.c_str(), nullptr, out.c_str(), level, progress);
        m_error = optimizer->GetLastError();
        return result;
    }
    std::string In(const char* name) const { return m_folder.Path() + "/" + name; }

    ScratchFolder m_folder{"optimize-fonts"};
    std::string m_error;
};

TEST_F(OptimizerFontTest, WholeFontsAreCutToTheGlyphsTheDocumentUses)
{
    ASSERT_TRUE(orvend::test::WritePdf(In("whole.pdf"), Objects({})));
    ASSERT_EQ(PD_OPTIMIZE_OK, Optimize(In("whole.pdf"), In("out.pdf"), PD_OPTIMIZE_MAXIMUM)) << m_error;
    const auto inSize = std::filesystem::file_size(In("whole.pdf"));
    const auto outSize = std::filesystem::file_size(In("out.pdf"));
    EXPECT_LT(outSize, inSize / 10) << inSize << " -> " << outSize;
    EXPECT_TRUE(QpdfChecks(In("out.pdf")));
    EXPECT_TRUE(RenderAll(In("whole.pdf")) == RenderAll(In("out.pdf"))) << "the pages draw other pixels";
    EXPECT_EQ(TextOf(In("whole.pdf"), In("whole.txt")), TextOf(In("out.pdf"), In("out.txt")));

    const auto sans = FontProgram::Open(kSans, 0);
    const auto serif = FontProgram::Open(kSerif, 0);
    const FontInFile simple = ReadFont(In("out.pdf"), "F1");
    const FontInFile cid = ReadFont(In("out.pdf"), "F2");
    EXPECT_TRUE(std::regex_match(simple.name, std::regex("[A-Z]{6}\\+DejaVuSans"))) << simple.name;
    EXPECT_TRUE(std::regex_match(cid.name, std::regex("[A-Z]{6}\\+DejaVuSerif")));
    EXPECT_LT(simple.program.size(), ReadBytes(kSans).size() / 10);
    EXPECT_LT(cid.program.size(), ReadBytes(kSerif).size() / 10);
    // Glyphs of the page, the form, the annotation and the hidden layer stay; others are gone.
    for (char32_t c : std::u32string(U"Hod!0xzJvWqKQV"))
        EXPECT_TRUE(HasOutline(simple.program, *sans, c)) << static_cast<char>(c);
    for (char32_t c : std::u32string(U"Swd"))
        EXPECT_TRUE(HasOutline(cid.program, *serif, c)) << static_cast<char>(c);
    for (char c : kUnusedLetters) {
        EXPECT_FALSE(HasOutline(simple.program, *sans, static_cast<char32_t>(c))) << c;
        EXPECT_FALSE(HasOutline(cid.program, *serif, static_cast<char32_t>(c))) << c;
    }
}

// Fonts a field may draw new text in and every font at the low level stay whole; a read-only
// field takes no new text, so its font is cut, as is a whole font named as a subset.
TEST_F(OptimizerFontTest, WhichFontsStayWhole)
{
    struct Case {
        const char* name;
        Variant variant;
        int level;
        bool sansCut;
        bool serifCut;  // the serif font, used by no field, is cut
    };
    const Case cases[] = {
        {"font of a field and of the form's defaults", {Field::InDefaults, false}, PD_OPTIMIZE_MAXIMUM, false, true},
        {"font of a field's appearance", {Field::AppearanceOnly, false}, PD_OPTIMIZE_MAXIMUM, false, true},
        {"font of a read-only field", {Field::ReadOnly, false}, PD_OPTIMIZE_MAXIMUM, true, true},
        // Named as a subset but embedded whole: cut, and the name keeps its one tag.
        {"whole but named as a subset", {Field::None, true}, PD_OPTIMIZE_MAXIMUM, true, true},
        {"low level", {}, PD_OPTIMIZE_LOW, false, false},
    };
    const std::string sansBytes = ReadBytes(kSans);
    for (const Case& c : cases) {
        ASSERT_TRUE(orvend::test::WritePdf(In("in.pdf"), Objects(c.variant))) << c.name;
        ASSERT_LE(Optimize(In("in.pdf"), In("out.pdf"), c.level), PD_OPTIMIZE_KEPT) << c.name << m_error;
        const FontInFile simple = ReadFont(In("out.pdf"), "F1");
        if (c.sansCut) {
            EXPECT_LT(simple.program.size(), sansBytes.size() / 10) << c.name;
            EXPECT_TRUE(std::regex_match(simple.name, std::regex(c.variant.tagged ? "ABCDEF\\+DejaVuSans" : "[A-Z]{6}\\+DejaVuSans")))
                << c.name << ": " << simple.name;
        } else {
            EXPECT_EQ(sansBytes, simple.program) << c.name;
            EXPECT_EQ(c.variant.tagged ? "ABCDEF+DejaVuSans" : "DejaVuSans", simple.name) << c.name;
        }
        EXPECT_EQ(c.serifCut, ReadFont(In("out.pdf"), "F2").program.size() < ReadBytes(kSerif).size() / 10) << c.name;
        EXPECT_TRUE(QpdfChecks(In("out.pdf"))) << c.name;
        EXPECT_TRUE(RenderAll(In("in.pdf")) == RenderAll(In("out.pdf"))) << c.name << ": the pages draw other pixels";
    }
}

// An OpenType font with CFF outlines (FontFile3 /OpenType) in a simple font is cut the same way.
TEST_F(OptimizerFontTest, AnOpenTypeCffFontIsCutToo)
{
    ASSERT_TRUE(std::filesystem::exists(kLatinModern)) << "fonts-lmodern is needed";
    const std::string face = ReadBytes(kLatinModern);
    const std::string content = "BT /F1 24 Tf 72 760 Td (Latin Modern text, 42!) Tj ET";
    ASSERT_TRUE(orvend::test::WritePdf(In("otf.pdf"),
                                       {
                                           "<< /Type /Catalog /Pages 2 0 R >>",
                                           "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                                           "/Resources << /Font << /F1 5 0 R >> >> >>",
                                           StreamObject("", content),
                                           "<< /Type /Font /Subtype /Type1 /BaseFont /LMRoman10-Regular /Encoding "
                                           "/WinAnsiEncoding /FontDescriptor 6 0 R >>",
                                           "<< /Type /FontDescriptor /FontName /LMRoman10-Regular /Flags 32 /FontBBox "
                                           "[-430 -290 1417 1127] /ItalicAngle 0 "
                                           "/Ascent 700 /Descent -200 /CapHeight 700 /StemV 80 /FontFile3 7 0 R >>",
                                           StreamObject("/Subtype /OpenType /Filter /FlateDecode", DeflateBest(face)),
                                       }));
    ASSERT_EQ(PD_OPTIMIZE_OK, Optimize(In("otf.pdf"), In("out.pdf"), PD_OPTIMIZE_HIGH)) << m_error;
    const FontInFile font = ReadFont(In("out.pdf"), "F1");
    EXPECT_TRUE(std::regex_match(font.name, std::regex("[A-Z]{6}\\+LMRoman10-Regular"))) << font.name;
    EXPECT_LT(font.program.size(), face.size() / 4);
    EXPECT_TRUE(QpdfChecks(In("out.pdf")));
    EXPECT_TRUE(RenderAll(In("otf.pdf")) == RenderAll(In("out.pdf"))) << "the page draws other pixels";
    EXPECT_EQ(TextOf(In("otf.pdf"), In("otf.txt")), TextOf(In("out.pdf"), In("out.txt")));
}

std::string StreamBytes(const std::string& path, int number)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    pdf_document* doc = pdf_open_document(ctx, path.c_str());
    fz_buffer* buffer = pdf_load_stream_number(ctx, doc, number);
    unsigned char* data = nullptr;
    const size_t length = fz_buffer_storage(ctx, buffer, &data);
    std::string bytes(reinterpret_cast<const char*>(data), length);
    fz_drop_buffer(ctx, buffer);
    pdf_drop_document(ctx, doc);
    return bytes;
}


// The CFF table of an OpenType font, as a bare program (FontFile3 /Type1C).
std::string CffTable(const std::string& otf)
{
    hb_blob_t* blob = hb_blob_create(otf.data(), static_cast<unsigned>(otf.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_t* table = hb_face_reference_table(face, HB_TAG('C', 'F', 'F', ' '));
    unsigned length = 0;
    const char* data = hb_blob_get_data(table, &length);
    std::string bytes(data, length);
    hb_blob_destroy(table);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return bytes;
}

unsigned Big(const std::string& d, size_t at, int size)
{
    unsigned v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | static_cast<unsigned char>(d[at + i]);
    return v;
}

// Where a CFF INDEX at `at` ends.
size_t IndexEnd(const std::string& d, size_t at)
{
    const unsigned count = Big(d, at, 2);
    if (count == 0)
        return at + 2;
    const int offSize = static_cast<unsigned char>(d[at + 2]);
    return at + 2 + 1 + (count + 1) * offSize + Big(d, at + 3 + count * offSize, offSize) - 1;
}

// The integer operands before each operator of a DICT holding integers only (op 12 x as 1200+x).
std::map<int, std::vector<long>> IntDict(const std::string& d, size_t from, size_t to)
{
    std::map<int, std::vector<long>> dict;
    std::vector<long> operands;
    for (size_t at = from; at < to;) {
        const int b = static_cast<unsigned char>(d[at]);
        if (b <= 21) {
            dict[b == 12 ? 1200 + static_cast<unsigned char>(d[at + 1]) : b] = operands;
            operands.clear();
            at += b == 12 ? 2 : 1;
        } else if (b == 28) {
            operands.push_back(static_cast<int16_t>(Big(d, at + 1, 2)));
            at += 3;
        } else if (b == 29) {
            operands.push_back(static_cast<int32_t>(Big(d, at + 1, 4)));
            at += 5;
        } else if (b == 30) {  // a real: skipped
            while ((static_cast<unsigned char>(d[at]) & 0x0f) != 0x0f && (static_cast<unsigned char>(d[at + 1]) & 0xf0) != 0xf0)
                ++at;
            at += 2;
            operands.push_back(0);
        } else if (b <= 246) {
            operands.push_back(b - 139);
            ++at;
        } else {
            const int w = static_cast<unsigned char>(d[at + 1]);
            operands.push_back(b <= 250 ? (b - 247) * 256 + w + 108 : -(b - 251) * 256 - w - 108);
            at += 2;
        }
    }
    return dict;
}

std::string Int32Op(long value, int op)
{
    std::string out(1, 29);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xff));
    if (op >= 1200)
        return out + std::string{12, static_cast<char>(op - 1200)};
    return out + std::string(1, static_cast<char>(op));
}

std::string OneItemIndex(const std::string& item)
{
    std::string out{0, 1, 4, 0, 0, 0, 1};
    const uint32_t end = static_cast<uint32_t>(item.size()) + 1;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((end >> shift) & 0xff));
    return out + item;
}

// A CID-keyed CFF program made of a name-keyed one: the same charstrings, subroutines and private
// DICT, with glyph g at CID 2g + 1 (so that a cut that loses the charset finds other glyphs).
std::string CidKeyed(const std::string& cff)
{
    const size_t names = static_cast<unsigned char>(cff[2]);
    const size_t tops = IndexEnd(cff, names);
    const size_t strings = IndexEnd(cff, tops);
    const size_t globals = IndexEnd(cff, strings);
    const size_t globalsEnd = IndexEnd(cff, globals);
    const size_t topFrom = tops + 2 + 1 + 2 * static_cast<unsigned char>(cff[tops + 2]);
    auto top = IntDict(cff, topFrom, IndexEnd(cff, tops));
    const size_t charStrings = static_cast<size_t>(top[17][0]);
    const unsigned glyphs = Big(cff, charStrings, 2);
    const size_t privateSize = static_cast<size_t>(top[18][0]);
    const size_t privateAt = static_cast<size_t>(top[18][1]);
    const auto priv = IntDict(cff, privateAt, privateAt + privateSize);
    const size_t privateEnd = priv.count(19) ? IndexEnd(cff, privateAt + static_cast<size_t>(priv.at(19)[0])) : privateAt + privateSize;

    const std::string head = cff.substr(0, 4) + OneItemIndex("CidTest");
    const std::string stringIndex = std::string{0, 2, 1, 1, 6, 14} + "AdobeIdentity";
    std::string charset(1, 0);
    for (unsigned g = 1; g < glyphs; ++g) {
        charset.push_back(static_cast<char>(((2 * g + 1) >> 8) & 0xff));
        charset.push_back(static_cast<char>((2 * g + 1) & 0xff));
    }
    const std::string fdSelect{3, 0, 1, 0, 0, 0, static_cast<char>(glyphs >> 8), static_cast<char>(glyphs & 0xff)};
    const std::string charStringIndex = cff.substr(charStrings, IndexEnd(cff, charStrings) - charStrings);
    const std::string privateBlock = cff.substr(privateAt, privateEnd - privateAt);
    // Every operand a five-byte integer: ROS; CIDCount, FDArray, FDSelect; charset, CharStrings.
    constexpr size_t kTopDict = 3 * 5 + 2 + 3 * (5 + 2) + 2 * (5 + 1);
    constexpr size_t kFontDict = 2 * 5 + 1;  // Private
    const size_t topIndexSize = 2 + 1 + 8 + kTopDict;
    const size_t charsetAt = head.size() + topIndexSize + stringIndex.size() + (globalsEnd - globals);
    const size_t fdSelectAt = charsetAt + charset.size();
    const size_t charStringsAt = fdSelectAt + fdSelect.size();
    const size_t fdArrayAt = charStringsAt + charStringIndex.size();
    const size_t privateNewAt = fdArrayAt + OneItemIndex(std::string(kFontDict, ' ')).size();
    const std::string fontDict = Int32Op(static_cast<long>(privateSize), 0).substr(0, 5) +
                                     Int32Op(static_cast<long>(privateNewAt), 18);
    std::string topDict = Int32Op(391, 0).substr(0, 5) + Int32Op(392, 0).substr(0, 5) + Int32Op(0, 1230) +
                          Int32Op(2 * glyphs + 2, 1234) + Int32Op(static_cast<long>(fdArrayAt), 1236) +
                          Int32Op(static_cast<long>(fdSelectAt), 1237) + Int32Op(static_cast<long>(charsetAt), 15) +
                          Int32Op(static_cast<long>(charStringsAt), 17);
    return head + OneItemIndex(topDict) + stringIndex + cff.substr(globals, globalsEnd - globals) + charset + fdSelect +
           charStringIndex + OneItemIndex(fontDict) + privateBlock;
}

bool PopplerDrawsTheSame(const std::string& a, const std::string& b, const std::string& folder)
{
    const auto draw = [&](const std::string& pdf, const std::string& out) {
        return std::system(("pdftoppm -r 72 -png '" + pdf + "' '" + folder + "/" + out + "' 2>/dev/null").c_str()) == 0;
    };
    return draw(a, "a") && draw(b, "b") && ReadBytes(folder + "/a-1.png") == ReadBytes(folder + "/b-1.png");
}

// Bare CFF programs embedded whole, name-keyed in a simple font and CID-keyed in a Type0 font,
// are cut to the glyphs shown; every reader draws the page as before.
TEST_F(OptimizerFontTest, BareCffProgramsAreCut)
{
    ASSERT_TRUE(std::filesystem::exists(kLatinModern)) << "fonts-lmodern is needed";
    const std::string otf = ReadBytes(kLatinModern);
    const std::string cff = CffTable(otf);
    hb_blob_t* blob = hb_blob_create(otf.data(), static_cast<unsigned>(otf.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    const unsigned upem = hb_face_get_upem(face);
    const std::u32string cidText = U"CID text 42";
    std::string codes, widths;
    for (char32_t c : cidText) {
        hb_codepoint_t glyph = 0;
        hb_font_get_nominal_glyph(font, c, &glyph);
        const unsigned cid = 2 * glyph + 1;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", cid);
        codes += hex;
        widths += std::to_string(cid) + " [" + std::to_string(hb_font_get_glyph_h_advance(font, glyph) * 1000 / static_cast<int>(upem)) + "] ";
    }
    std::string simpleWidths;
    for (char32_t c = 32; c <= 126; ++c) {
        hb_codepoint_t glyph = 0;
        hb_font_get_nominal_glyph(font, c, &glyph);
        simpleWidths += std::to_string(hb_font_get_glyph_h_advance(font, glyph) * 1000 / static_cast<int>(upem)) + " ";
    }
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    const std::string cid = CidKeyed(cff);
    const std::string descriptor = "/Flags 32 /FontBBox [-430 -290 1417 1127] /ItalicAngle 0 /Ascent 700 /Descent -200 "
                                   "/CapHeight 700 /StemV 80";
    ASSERT_TRUE(orvend::test::WritePdf(
        In("cff.pdf"),
        {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
            "/Resources << /Font << /F1 5 0 R /F2 8 0 R >> >> >>",
            StreamObject("",
                         "BT /F1 24 Tf 72 760 Td (Bare CFF, 17!) Tj ET BT /F2 24 Tf 72 700 Td <" + codes + "> Tj ET"),
            "<< /Type /Font /Subtype /Type1 /BaseFont /LMRoman10-Regular /FirstChar 32 /LastChar 126 /Widths [" +
                simpleWidths + "] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>",
            "<< /Type /FontDescriptor /FontName /LMRoman10-Regular " + descriptor + " /FontFile3 7 0 R >>",
            StreamObject("/Subtype /Type1C /Filter /FlateDecode", DeflateBest(cff)),
            "<< /Type /Font /Subtype /Type0 /BaseFont /CidTest /Encoding /Identity-H /DescendantFonts [9 0 R] >>",
            "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /CidTest /CIDSystemInfo << /Registry (Adobe) "
            "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 10 0 R /DW 1000 /W [" +
                widths + "] >>",
            "<< /Type /FontDescriptor /FontName /CidTest " + descriptor + " /FontFile3 11 0 R >>",
            StreamObject("/Subtype /CIDFontType0C /Filter /FlateDecode", DeflateBest(cid)),
        }));
    ASSERT_EQ(PD_OPTIMIZE_OK, Optimize(In("cff.pdf"), In("out.pdf"), PD_OPTIMIZE_HIGH)) << m_error;
    const FontInFile simple = ReadFont(In("out.pdf"), "F1");
    const FontInFile cidFont = ReadFont(In("out.pdf"), "F2");
    EXPECT_TRUE(std::regex_match(simple.name, std::regex("[A-Z]{6}\\+LMRoman10-Regular"))) << simple.name;
    EXPECT_TRUE(std::regex_match(cidFont.name, std::regex("[A-Z]{6}\\+CidTest"))) << cidFont.name;
    EXPECT_LT(simple.program.size(), cff.size() / 4);
    EXPECT_LT(cidFont.program.size(), cid.size() / 2);
    EXPECT_TRUE(QpdfChecks(In("out.pdf")));
    EXPECT_TRUE(RenderAll(In("cff.pdf")) == RenderAll(In("out.pdf"))) << "MuPDF draws other pixels";
    EXPECT_TRUE(PopplerDrawsTheSame(In("cff.pdf"), In("out.pdf"), m_folder.Path())) << "Poppler draws other pixels";
    EXPECT_EQ(TextOf(In("cff.pdf"), In("cff.txt")), TextOf(In("out.pdf"), In("out.txt")));
}

// Latin Modern's manual (fonts-lmodern) embeds three Type 1C subsets of 257 glyphs whose own
// encodings reach every one of them; cut with glyph numbers kept, HarfBuzz 6 ends the process on
// them. They are cut without it, and every page draws and reads as before.
TEST_F(OptimizerFontTest, CffSubsetsWithAnEncodingPastTheFirst256GlyphsAreCut)
{
    const std::string manual = "/usr/share/texmf/doc/fonts/lm/lm-info.pdf";
    ASSERT_TRUE(std::filesystem::exists(manual)) << "fonts-lmodern is needed";
    ASSERT_EQ(PD_OPTIMIZE_OK, Optimize(manual, In("out.pdf"), PD_OPTIMIZE_HIGH)) << m_error;
    EXPECT_LT(std::filesystem::file_size(In("out.pdf")), std::filesystem::file_size(manual));
    EXPECT_TRUE(QpdfChecks(In("out.pdf")));
    EXPECT_TRUE(RenderAll(manual) == RenderAll(In("out.pdf"))) << "MuPDF draws other pixels";
    EXPECT_TRUE(PopplerDrawsTheSame(manual, In("out.pdf"), m_folder.Path())) << "Poppler draws other pixels";
    EXPECT_EQ(TextOf(manual, In("in.txt")), TextOf(In("out.pdf"), In("out.txt")));
}

// A font the page's resources list but no text shows goes, with its program; the font shown
// stays. Both are embedded whole, so the file's size tells which went.
TEST_F(OptimizerFontTest, AFontNoTextShowsIsDropped)
{
    std::vector<std::string> objects = Objects({});
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 13 0 R "
                 "/Resources << /Font << /F1 5 0 R /F9 8 0 R >> >> >>";
    objects[12] = StreamObject("", "BT /F1 24 Tf 40 760 Td (Only the sans font) Tj ET");
    ASSERT_TRUE(orvend::test::WritePdf(In("unused.pdf"), objects));
    ASSERT_EQ(PD_OPTIMIZE_OK, Optimize(In("unused.pdf"), In("out.pdf"), PD_OPTIMIZE_HIGH)) << m_error;
    fz_context* ctx = orvend::engine::ThreadContext();
    pdf_document* doc = pdf_open_document(ctx, In("out.pdf").c_str());
    EXPECT_EQ(nullptr, pdf_dict_getp(ctx, pdf_lookup_page_obj(ctx, doc, 0), "Resources/Font/F9")) << "the unused font is listed";
    pdf_drop_document(ctx, doc);
    EXPECT_LT(std::filesystem::file_size(In("out.pdf")), ReadBytes(kSerif).size() / 10) << "its program is still stored";
    EXPECT_TRUE(std::regex_match(ReadFont(In("out.pdf"), "F1").name, std::regex("[A-Z]{6}\\+DejaVuSans")));
    EXPECT_TRUE(QpdfChecks(In("out.pdf")));
    EXPECT_TRUE(RenderAll(In("unused.pdf")) == RenderAll(In("out.pdf"))) << "the pages draw other pixels";
}

// A Type 1 program (FontFile) embedded whole is cut to the glyphs shown, its three lengths
// restated; every reader draws the page as before.
// A Type 1 program as a PDF embeds it: the bytes and the stream's three lengths.
struct Type1File {
    std::string program;
    size_t cleartext = 0, encrypted = 0;
};

// A .t1 file (cleartext, binary encrypted part, 512 zeros and cleartomark).
Type1File ReadT1(const std::string& path)
{
    Type1File file{ReadBytes(path)};
    file.cleartext = file.program.find("eexec") + 6;
    size_t trailer = file.program.rfind("cleartomark");
    for (int zeros = 0; zeros < 512; --trailer)
        zeros += file.program[trailer - 1] == '0';
    file.encrypted = trailer - file.cleartext;
    return file;
}

// A .pfb file's segments (cleartext, binary, trailer) without their headers.
Type1File ReadPfb(const std::string& path)
{
    const std::string pfb = ReadBytes(path);
    std::vector<std::string> segments;
    for (size_t at = 0; at + 6 <= pfb.size() && static_cast<unsigned char>(pfb[at]) == 0x80 && pfb[at + 1] != 3;) {
        size_t length = 0;
        for (int i = 5; i >= 2; --i)  // little-endian
            length = length << 8 | static_cast<unsigned char>(pfb[at + static_cast<size_t>(i)]);
        segments.push_back(pfb.substr(at + 6, length));
        at += 6 + length;
    }
    Type1File file;
    for (const std::string& segment : segments)
        file.program += segment;
    file.cleartext = segments.at(0).size();
    file.encrypted = segments.at(1).size();
    return file;
}

constexpr uint16_t kEexec = 55665, kCharStringKey = 4330;

std::string Cipher(const std::string& data, uint16_t r, bool encrypt)
{
    std::string out(data.size(), '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        const auto in = static_cast<unsigned char>(data[i]);
        const auto c = static_cast<unsigned char>(in ^ (r >> 8));
        out[i] = static_cast<char>(c);
        r = static_cast<uint16_t>(((encrypt ? c : in) + r) * 52845u + 22719u);
    }
    return out;
}

// Type 1 charstring numbers and operators ("12 6" for escaped ones), written in order.
std::string CharString(const std::vector<std::string>& tokens)
{
    std::string code = "\0\0\0\0";  // the four leading bytes
    code.resize(4);
    for (const std::string& token : tokens) {
        if (token.front() == '#') {  // an operator
            const int op = std::stoi(token.substr(1));
            code += op >= 100 ? std::string{'\x0c', static_cast<char>(op - 100)} : std::string(1, static_cast<char>(op));
        } else {
            const int v = std::stoi(token);
            const auto n = static_cast<uint32_t>(v);
            code += v >= -107 && v <= 107 ? std::string(1, static_cast<char>(v + 139))
                                          : std::string{'\xff', static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                                                        static_cast<char>(n >> 8), static_cast<char>(n)};
        }
    }
    return Cipher(code, kCharStringKey, true);
}

// A glyph's entry in the decrypted CharStrings: "/name length RD <bytes> ND".
struct FontEntry {
    size_t at = 0, data = 0, length = 0;
};

FontEntry EntryOf(const std::string& text, const std::string& name)
{
    FontEntry entry;
    entry.at = text.find("/" + name + " ", text.find("/CharStrings"));
    char* end = nullptr;
    entry.length = std::strtoul(text.c_str() + entry.at + name.size() + 2, &end, 10);
    entry.data = text.find(' ', static_cast<size_t>(end - text.c_str()) + 1) + 1;  // past " RD "
    return entry;
}

// The first two numbers of a glyph's charstring (hsbw: side bearing and advance).
std::pair<int, int> Hsbw(const std::string& text, const std::string& name)
{
    const FontEntry entry = EntryOf(text, name);
    const std::string code = Cipher(text.substr(entry.data, entry.length), kCharStringKey, false).substr(4);
    std::vector<int> numbers;
    for (size_t i = 0; numbers.size() < 2; ++i) {
        const int v = static_cast<unsigned char>(code[i]);
        if (v <= 246)
            numbers.push_back(v - 139);
        else if (v <= 250)
            numbers.push_back((v - 247) * 256 + static_cast<unsigned char>(code[++i]) + 108);
        else
            numbers.push_back(-(v - 251) * 256 - static_cast<unsigned char>(code[++i]) - 108);
    }
    return {numbers[0], numbers[1]};
}

// The program with the charstring of a glyph replaced.
void ReplaceGlyph(Type1File* file, const std::string& name, const std::string& charString)
{
    std::string text = Cipher(file->program.substr(file->cleartext, file->encrypted), kEexec, false);
    const FontEntry entry = EntryOf(text, name);
    const size_t end = text.find_first_of("\r\n", entry.data + entry.length);
    text.replace(entry.at, end - entry.at, "/" + name + " " + std::to_string(charString.size()) + " RD " + charString + " ND");
    const std::string sealed = Cipher(text, kEexec, true);
    file->program = file->program.substr(0, file->cleartext) + sealed + file->program.substr(file->cleartext + file->encrypted);
    file->encrypted = sealed.size();
}

// C059 with an accented glyph built by seac (Aacute: A and acute) and a glyph drawn with flex
// (hyphen: the standard flex subroutines 0-2 of the font); with a glyph calling an OtherSubr
// beyond the standard ones when odd is set (no CFF form: the program is cut as Type 1).
Type1File C059WithSeacAndFlex(bool odd)
{
    Type1File file = ReadT1("/usr/share/fonts/type1/urw-base35/C059-Roman.t1");
    const std::string text = Cipher(file.program.substr(file.cleartext, file.encrypted), kEexec, false);
    const auto [baseBearing, baseWidth] = Hsbw(text, "A");
    const int accentBearing = Hsbw(text, "acute").first;
    auto n = [](int v) { return std::to_string(v); };
    ReplaceGlyph(&file, "Aacute", CharString({n(baseBearing), n(baseWidth), "#13", n(accentBearing), "180", "230", "65", "194", "#106"}));
    // From (50, 200): up by a flex bump to (350, 200), down, back and closed.
    std::vector<std::string> flex = {"30", "400", "#13", "20", "200", "#21", "1", "#10", "150", "0", "#21", "2", "#10"};
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{-100, 5}, {50, 5}, {50, 0}, {50, 0}, {50, -5}, {50, -5}})
        flex.insert(flex.end(), {n(dx), n(dy), "#21", "2", "#10"});
    flex.insert(flex.end(), {"50", "350", "200", "0", "#10", "0", "-100", "#5", "-300", "0", "#5", "#9"});
    if (odd)
        flex.insert(flex.end(), {"0", "12", "#116"});
    flex.push_back("#14");
    ReplaceGlyph(&file, "hyphen", CharString(flex));
    return file;
}

struct Type1Case {
    const char* label;
    Type1File file;
    std::string baseFont;
    std::string encoding;  // the font dictionary's /Encoding entry; empty: the program's own
    std::string text;  // a PDF string
    std::set<std::string> glyphs;  // the glyph names the text shows
    bool cff = true;  // made CFF, else cut as Type 1
    // What pdftotext made of a code the font's own encoding leaves out (drawn blank): Poppler
    // guesses a character from the code for a Type 1 font, and gives none once the CFF
    // encoding states the code as .notdef.
    std::string guessed;
};

std::string Type1Pdf(const std::string& path, const Type1Case& c)
{
    std::string widths;
    for (int code = 0; code <= 255; ++code)
        widths += "600 ";
    orvend::test::WritePdf(
        path,
        {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> "
            ">> >>",
            StreamObject("", "BT /F1 36 Tf 40 760 Td (" + c.text + ") Tj ET"),
            "<< /Type /Font /Subtype /Type1 /BaseFont /" + c.baseFont + " /FirstChar 0 /LastChar 255 /Widths [" +
                widths + "] " + c.encoding + " /FontDescriptor 6 0 R >>",
            "<< /Type /FontDescriptor /FontName /" + c.baseFont + " /Flags " + (c.encoding.empty() ? "4" : "34") +
                " /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 /Ascent 750 /Descent -250 /CapHeight 700 /StemV 80 "
                "/FontFile 7 0 R >>",
            StreamObject("/Length1 " + std::to_string(c.file.cleartext) + " /Length2 " +
                             std::to_string(c.file.encrypted) + " /Length3 " +
                             std::to_string(c.file.program.size() - c.file.cleartext - c.file.encrypted) +
                             " /Filter /FlateDecode",
                         DeflateBest(c.file.program)),
        });
    return path;
}

std::string PopplerText(const std::string& path)
{
    const std::string out = path + ".txt";
    EXPECT_EQ(0, std::system(("pdftotext -q '" + path + "' '" + out + "'").c_str()));
    return ReadBytes(out);
}

// Which program the descriptor of page 1's font F1 holds, by key and subtype.
std::string ProgramKind(const std::string& path)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    pdf_document* doc = pdf_open_document(ctx, path.c_str());
    pdf_obj* descriptor = pdf_dict_getp(ctx, pdf_lookup_page_obj(ctx, doc, 0), "Resources/Font/F1/FontDescriptor");
    std::string kind;
    for (pdf_obj* key : {PDF_NAME(FontFile), PDF_NAME(FontFile2), PDF_NAME(FontFile3)}) {
        if (pdf_obj* file = pdf_dict_get(ctx, descriptor, key))
            kind += std::string(pdf_to_name(ctx, key)) + "/" + pdf_to_name(ctx, pdf_dict_get(ctx, file, PDF_NAME(Subtype)));
    }
    pdf_drop_document(ctx, doc);
    return kind;
}

// Embedded Type 1 programs become CFF programs (FontFile3 /Type1C) of the glyphs shown, smaller
// than the Type 1 program cut to the same glyphs; outlines and advances stay, so MuPDF, Poppler
// and Ghostscript draw the very same pixels and the text reads the same. The cases: URW's C059
// (stem3 hints, the standard encoding), Latin Modern from a .pfb (hint replacement, div, its own
// encoding the page's codes rely on, a glyph name no standard string has, and a code that
// encoding leaves out, which must stay blank), C059 with an accented
// glyph built by seac and a glyph drawn with flex, and the same with an OtherSubr no CFF
// operator stands for, which is cut as Type 1 instead (its cleartext unchanged).
TEST_F(OptimizerFontTest, Type1ProgramsBecomeCffOfTheGlyphsShown)
{
    const std::string kLatinModernType1 = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";
    ASSERT_TRUE(std::filesystem::exists("/usr/share/fonts/type1/urw-base35/C059-Roman.t1")) << "fonts-urw-base35 is needed";
    ASSERT_TRUE(std::filesystem::exists(kLatinModernType1)) << "lmodern is needed";
    const std::set<std::string> c059Glyphs = {"T", "y", "p", "e", "space", "one", "t", "x", "colon", "eacute", "comma", "four",
                                              "two", "exclam"};
    const Type1Case cases[] = {
        {"C059", ReadT1("/usr/share/fonts/type1/urw-base35/C059-Roman.t1"), "C059-Roman", "/Encoding /WinAnsiEncoding",
         "Type 1 text: \\351t\\351, 42!", c059Glyphs, true, ""},
        {"Latin Modern", ReadPfb(kLatinModernType1), "LMRoman10-Regular", "",
         // 178 is daggerdbl in the standard encoding, 135 in this font's
         "Modern 'fi' \\201 \\212 \\220 Wo \\207 \\262",
         {"M", "o", "d", "e", "r", "n", "space", "quotesingle", "fi", "Scaron", "threequartersemdash", "W", "daggerdbl"}, true,
         " \xC2\xB2"},
        {"seac and flex", C059WithSeacAndFlex(false), "C059-Roman", "/Encoding /WinAnsiEncoding", "A\\301-e",
         {"A", "Aacute", "hyphen", "e"}, true, ""},
        {"an unknown OtherSubr", C059WithSeacAndFlex(true), "C059-Roman", "/Encoding /WinAnsiEncoding", "A\\301-e",
         {"A", "Aacute", "hyphen", "e"}, false, ""},
    };
    for (const Type1Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string in = Type1Pdf(In("t1.pdf"), c);
        ASSERT_EQ(PD_OPTIMIZE_OK, Optimize(in, In("out.pdf"), PD_OPTIMIZE_HIGH)) << m_error;
        const FontInFile font = ReadFont(In("out.pdf"), "F1");
        EXPECT_TRUE(std::regex_match(font.name, std::regex("[A-Z]{6}\\+" + c.baseFont))) << font.name;
        const auto cut = orvend::engine::optimize::Type1Cutter::KeepGlyphs(c.file.program, c.glyphs, c.file.cleartext,
                                                                           c.file.encrypted);
        ASSERT_FALSE(cut.program.empty());
        if (c.cff) {
            EXPECT_EQ("FontFile3/Type1C", ProgramKind(In("out.pdf")));
            EXPECT_LT(font.program.size(), cut.program.size() * 3 / 4);
        } else {
            EXPECT_EQ("FontFile/", ProgramKind(In("out.pdf")));
            EXPECT_EQ(cut.program, font.program);
        }
        EXPECT_TRUE(QpdfChecks(In("out.pdf")));
        EXPECT_TRUE(RenderAll(in) == RenderAll(In("out.pdf"))) << "MuPDF draws other pixels";
        for (Reader reader : {Reader::Poppler, Reader::Ghostscript}) {
            const GreyRaster before = DrawFirstPage(reader, in, 144);
            const GreyRaster after = DrawFirstPage(reader, In("out.pdf"), 144);
            EXPECT_FALSE(before.pixels.empty()) << ReaderName(reader);
            EXPECT_TRUE(before.pixels == after.pixels) << ReaderName(reader) << " draws other pixels";
        }
        EXPECT_EQ(TextOf(in, In("t1.txt")), TextOf(In("out.pdf"), In("out.txt")));
        std::string text = PopplerText(in);
        if (!c.guessed.empty())
            text.erase(text.find(c.guessed), c.guessed.size());
        EXPECT_EQ(text, PopplerText(In("out.pdf")));
    }
}

// Charstrings a Type 2 program cannot carry, or that ask more than a reader gives, make the
// conversion refuse (the program is then cut as Type 1), and none of them upsets it: C059 with
// its hyphen drawn by each (Latin Modern for the nested subroutines: its subroutine 4 calls the
// subroutine its operand names, C059's always the empty one).
TEST(Type1ToCffTest, RefusesCharstringsItCannotCarry)
{
    const std::set<std::string> names = {"hyphen", "A"};
    const auto convert = [&](const std::vector<std::string>& hyphen, bool latinModern = false) {
        Type1File file = latinModern ? ReadPfb("/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb")
                                     : ReadT1("/usr/share/fonts/type1/urw-base35/C059-Roman.t1");
        ReplaceGlyph(&file, "hyphen", CharString(hyphen));
        return orvend::engine::optimize::Type1ToCff::Convert(file.program, names, {45, 65}, file.cleartext, file.encrypted);
    };
    // A square: hsbw, move, three lines, closepath, endchar.
    const std::vector<std::string> square = {"30", "400", "#13", "20", "200", "#21", "300", "0", "#5", "0", "100", "#5",
                                             "-300", "0", "#5", "#9", "#14"};
    ASSERT_FALSE(convert(square).empty());
    ASSERT_FALSE(convert(square, true).empty());
    // Subroutine 4 calling itself, once an operand, until the 3 at the bottom: the empty one.
    std::vector<std::string> nested(11, "4");
    nested.insert(nested.begin(), {"30", "400", "#13", "3"});
    nested.insert(nested.end(), {"4", "#10", "#14"});
    EXPECT_TRUE(convert(nested, true).empty()) << "subroutines nested past ten";
    nested.erase(nested.begin() + 4, nested.begin() + 9);  // seven deep
    EXPECT_FALSE(convert(nested, true).empty());
    std::vector<std::string> crowded = {"30", "400", "#13"};
    crowded.insert(crowded.end(), 40, "1");
    crowded.push_back("#14");
    const std::vector<std::vector<std::string>> refused = {
        {"30", "400", "#13", "900", "#10", "#14"},  // a subroutine the font lacks
        {"30", "400", "#13", "1", "0", "#112", "20", "200", "#21", "#14"},  // div by zero
        {"30", "400", "#13", "20000", "0", "#21", "#14"},  // a point beyond what Type 2 steps reach
        crowded,  // more operands than the stack holds
        {"30", "400", "#13", "0", "12", "#116", "#14"},  // an OtherSubr with no Type 2 form
        {"30", "400", "#13", "0", "2", "#116", "#14"},  // a flex point with no flex begun
        {"30", "400", "#13", "#117", "#14"},  // pop with nothing an OtherSubr left
        {"30", "400", "#13", "0", "0", "0", "65", "150", "#106"},  // an accent the standard encoding has no name for
        {"20", "200", "#21", "#14"},  // no advance
        {"30", "400", "#13", "20", "200", "#21"},  // no end
    };
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_TRUE(convert(refused[i]).empty()) << "case " << i;
}

// The object number of every font descriptor's program in the file.
std::vector<std::string> ProgramObjects(const std::string& path)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    pdf_document* doc = pdf_open_document(ctx, path.c_str());
    std::vector<std::string> programs;
    for (int number = 1; number < pdf_xref_len(ctx, doc); ++number) {
        pdf_obj* object = pdf_load_object(ctx, doc, number);
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, object, PDF_NAME(Type)), PDF_NAME(FontDescriptor))) {
            for (pdf_obj* key : {PDF_NAME(FontFile), PDF_NAME(FontFile2), PDF_NAME(FontFile3)}) {
                if (pdf_obj* file = pdf_dict_get(ctx, object, key))
                    programs.push_back(std::to_string(pdf_to_num(ctx, file)));
            }
        }
        pdf_drop_obj(ctx, object);
    }
    pdf_drop_document(ctx, doc);
    return programs;
}

// A form whose twenty fields each embed the same font program again: the program stays whole
// (a field takes new text in it) but is stored once.
TEST_F(OptimizerFontTest, AFontEmbeddedForEveryFieldIsStoredOnce)
{
    constexpr int kFields = 20;
    const auto sans = FontProgram::Open(kSans, 0);
    std::string widths;
    for (char32_t c = 32; c <= 126; ++c)
        widths += std::to_string(Width(*sans, sans->GlyphOf(c))) + " ";
    // Objects 1-3: catalog, pages, page; then per field: widget, appearance, font, descriptor, program.
    std::string fields, annots, content;
    std::vector<std::string> objects(3);
    for (int i = 0; i < kFields; ++i) {
        const int widget = 4 + i * 5;
        const std::string font = std::to_string(widget + 2);
        const std::string rect = "40 " + std::to_string(800 - i * 36) + " 300 " + std::to_string(824 - i * 36);
        fields += std::to_string(widget) + " 0 R ";
        objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (f" + std::to_string(i) + ") /Rect [" + rect +
                          "] /P 3 0 R /DA (/F1 12 Tf 0 g) /V (Field " + std::to_string(i) + ") /AP << /N " +
                          std::to_string(widget + 1) + " 0 R >> >>");
        objects.push_back(StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 260 24] /Resources << /Font << /F1 " +
                                           font + " 0 R >> >>",
                                       "/Tx BMC BT /F1 12 Tf 2 6 Td (Field " + std::to_string(i) + ") Tj ET EMC"));
        objects.push_back("<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 126 /Widths [" +
                          widths + "] /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(widget + 3) + " 0 R >>");
        objects.push_back("<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
                          "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 " +
                          std::to_string(widget + 4) + " 0 R >>");
        objects.push_back(FontFile(kSans));
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields + "] /DA (/F1 12 Tf 0 g) >> >>";
    objects[1] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Annots [" + fields + "] >>";
    ASSERT_TRUE(orvend::test::WritePdf(In("fields.pdf"), objects));
    ASSERT_EQ(kFields, static_cast<int>(ProgramObjects(In("fields.pdf")).size()));

    for (int level : {PD_OPTIMIZE_LOW, PD_OPTIMIZE_MAXIMUM}) {
        ASSERT_EQ(PD_OPTIMIZE_OK, Optimize(In("fields.pdf"), In("out.pdf"), level)) << m_error;
        const std::vector<std::string> programs = ProgramObjects(In("out.pdf"));
        ASSERT_FALSE(programs.empty()) << level;
        EXPECT_EQ(std::set<std::string>(programs.begin(), programs.end()).size(), 1u) << level << ": copies stay";
        EXPECT_LT(std::filesystem::file_size(In("out.pdf")), std::filesystem::file_size(In("fields.pdf")) / 10) << level;
        EXPECT_TRUE(ReadBytes(kSans) == StreamBytes(In("out.pdf"), std::stoi(programs[0]))) << level << ": the field font is cut";
        EXPECT_TRUE(QpdfChecks(In("out.pdf"))) << level;
        EXPECT_TRUE(RenderAll(In("fields.pdf")) == RenderAll(In("out.pdf"))) << level << ": the page draws other pixels";
    }
}

TEST_F(OptimizerFontTest, CancelInTheFontPassLeavesNoOutput)
{
    ASSERT_TRUE(orvend::test::WritePdf(In("whole.pdf"), Objects({})));
    StopAt cancel(75);
    EXPECT_EQ(PD_OPTIMIZE_CANCELLED, Optimize(In("whole.pdf"), In("out.pdf"), PD_OPTIMIZE_MAXIMUM, &cancel));
    EXPECT_FALSE(std::filesystem::exists(In("out.pdf")));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(m_folder.Path()), std::filesystem::directory_iterator()));
}

}  // namespace
