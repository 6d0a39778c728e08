// Hard kinds of page text: vertical writing and right-to-left text are refused and nothing is
// written; text in a font without any Unicode mapping is edited and keeps its look.
#include <algorithm>
#include <string>
#include <vector>

#include "FragmentTestSupport.h"
#include "ParagraphEditFixture.h"
#include "common/PdfBuilder.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"
#include "engine/ParagraphImpl.h"

namespace orvend::test {
namespace {

// A one-page PDF with its content and two fonts: /V1, a Type0 font in vertical writing
// (Identity-V, its CIDFontType2 not embedded), and /H1, Helvetica whose codes 200-202 are the
// Hebrew letters alef, bet and gimel by their glyph names.
std::string HardTextPdf(const std::string& content)
{
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /V1 5 0 R "
                     "/H1 8 0 R >> >> /Contents 4 0 R >>",
                     "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                     "<< /Type /Font /Subtype /Type0 /BaseFont /VerticalSans /Encoding /Identity-V "
                     "/DescendantFonts [6 0 R] >>",
                     "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /VerticalSans /CIDSystemInfo << /Registry "
                     "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R /DW 1000 >>",
                     "<< /Type /FontDescriptor /FontName /VerticalSans /Flags 4 /FontBBox [0 -200 1000 800] "
                     "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>",
                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding "
                     "/BaseEncoding /WinAnsiEncoding /Differences [200 /afii57664 /afii57665 /afii57666] >> >>"});
}

struct HardTextCase {
    const char* name;
    std::string content;
    int refusal;
};

class HardText : public ParagraphEditTest, public testing::WithParamInterface<HardTextCase> {};

TEST_P(HardText, IsRefusedAndThePageIsNotWritten)
{
    WriteFileBytes(PathIn("hard.pdf"), HardTextPdf(GetParam().content));
    ASSERT_TRUE(OpenFile(PathIn("hard.pdf")));
    ASSERT_EQ(1, m_analyser->CountParagraphs());
    IPD_Paragraph* paragraph = Paragraph(0);
    EXPECT_EQ(GetParam().refusal, paragraph->GetEditRefusal()) << TextOf(paragraph);
    const std::string before = TextOf(paragraph);
    const uint64_t version = engine::PageImpl::From(m_page.get())->ContentVersion();
    EXPECT_EQ(0, paragraph->InsertText(0, nullptr, 0, 0xFF000000, "x", 0, 0, -1, nullptr));
    EXPECT_EQ(0, paragraph->DeleteChar(0, nullptr));
    EXPECT_EQ(0, paragraph->Translate(5, 5, nullptr));
    EXPECT_EQ(PD_ERROR, m_analyser->DeleteParagraph(paragraph, nullptr));
    EXPECT_EQ(PD_ERROR, paragraph->Commit());
    EXPECT_EQ(before, TextOf(paragraph));
    EXPECT_EQ(0, paragraph->IsEdited());
    EXPECT_EQ(version, engine::PageImpl::From(m_page.get())->ContentVersion());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, HardText,
    // Vertical writing is named as such, though its lines also read as turned.
    testing::Values(HardTextCase{"vertical_glyph", "BT /V1 12 Tf 300 600 Td <0024> Tj ET", PD_PARA_VERTICAL},
                    HardTextCase{"vertical_line", "BT /V1 12 Tf 300 600 Td <0024002500260027> Tj ET", PD_PARA_VERTICAL},
                    HardTextCase{"right_to_left", "BT /H1 12 Tf 72 700 Td <C8C9CA> Tj ET", PD_PARA_RIGHT_TO_LEFT}),
    [](const testing::TestParamInfo<HardTextCase>& info) { return std::string(info.param.name); });

// The RGB bytes of page 0 of a file at 72 dpi, rows y0..y1 and columns x0..x1 (from the top left).
std::vector<unsigned char> RenderedArea(const std::string& path, int x0, int x1, int y0, int y1)
{
    fz_context* ctx = engine::ThreadContext();
    fz_document* doc = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_var(doc);
    fz_var(pixmap);
    fz_try(ctx)
    {
        doc = fz_open_document(ctx, path.c_str());
        pixmap = fz_new_pixmap_from_page_number(ctx, doc, 0, fz_identity, fz_device_rgb(ctx), 0);
    }
    fz_catch(ctx)
    {
    }
    std::vector<unsigned char> area;
    if (pixmap && x1 < pixmap->w && y1 < pixmap->h) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int c = 0; c < 3; ++c)
                    area.push_back(pixmap->samples[y * pixmap->stride + x * pixmap->n + c]);
    }
    fz_drop_pixmap(ctx, pixmap);
    fz_drop_document(ctx, doc);
    return area;
}

TEST_F(ParagraphEditTest, TextInAFontWithoutUnicodeIsEditedAndKeepsItsLook)
{
    // Chinese written with glyph ids in an embedded Identity-H font, its ToUnicode taken out: the
    // file says nothing of which characters the codes stand for.
    ASSERT_TRUE(Open(TextLines(2, {"中文用字形编号写成"})));
    fz_context* ctx = engine::ThreadContext();
    pdf_document* doc = engine::DocumentImpl::From(m_document.get())->PdfDocument();
    pdf_obj* font = pdf_dict_getp(ctx, pdf_lookup_page_obj(ctx, doc, 0), "Resources/Font/F2");
    ASSERT_NE(nullptr, pdf_dict_get(ctx, font, PDF_NAME(ToUnicode)));
    pdf_dict_del(ctx, font, PDF_NAME(ToUnicode));
    ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("nounicode.pdf")));
    ASSERT_TRUE(OpenFile(PathIn("nounicode.pdf")));
    ASSERT_EQ(1, m_analyser->CountParagraphs());
    IPD_Paragraph* paragraph = Paragraph(0);
    RecordProperty("text_read_without_unicode", TextOf(paragraph));
    ASSERT_EQ(PD_PARA_EDITABLE, paragraph->GetEditRefusal());

    const int count = paragraph->CountChars();
    ASSERT_EQ(9, count);
    PointF upperLeft, lowerRight;
    paragraph->GetCharPosition(count - 1, &upperLeft, &lowerRight);
    ASSERT_EQ(1, paragraph->InsertText(count, nullptr, 0, 0xFF000000, "Added", 0, 0, -1, nullptr));
    ASSERT_EQ(PD_OK, paragraph->Commit());
    ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("edited.pdf")));
    EXPECT_EQ(0, QpdfCheck(PathIn("edited.pdf")));
    EXPECT_NE(std::string::npos, MutoolText(PathIn("edited.pdf")).find("Added"));

    // The old glyphs were written back with their own codes in their own font: the line left of
    // the new text renders exactly as before.
    const int right = static_cast<int>(lowerRight.x) - 1;
    const std::vector<unsigned char> before = RenderedArea(PathIn("nounicode.pdf"), 66, right, 792 - 712, 792 - 697);
    const std::vector<unsigned char> after = RenderedArea(PathIn("edited.pdf"), 66, right, 792 - 712, 792 - 697);
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](unsigned char v) { return v < 128; }));
    EXPECT_TRUE(before == after);
}

}  // namespace
}  // namespace orvend::test
