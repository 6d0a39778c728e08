#include <algorithm>
#include <string>
#include <vector>

#include "FragmentTestSupport.h"
#include "ParagraphEditFixture.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"
#include "engine/ParagraphImpl.h"

namespace orvend::test {
namespace {

// A one-page PDF whose resources hold a Type 3 font /T3 (glyphs "a" and "b"), a form XObject /X1
// that draws text in Helvetica, the page's own /F1 font, a form /X2 that draws text as a
// transparency group and a form /X3 whose text takes the font of the state it is drawn in; the
// content is given.
std::string HardCasesPdf(const std::string& content)
{
    const std::string glyph = "1000 0 0 0 750 750 d1 0 0 750 750 re f";
    const std::string form = "BT /F9 12 Tf 72 600 Td (Text inside a form) Tj ET";
    const std::string inherited = "BT 72 600 Td (Inherited font) Tj ET";
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R /T3 6 0 R "
                     ">> /XObject << /X1 8 0 R /X2 9 0 R /X3 10 0 R >> >> /Contents 4 0 R >>",
                     "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
                     "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                     "/CharProcs << /a 7 0 R /b 7 0 R >> /Encoding << /Type /Encoding /Differences [97 /a /b] >> "
                     "/FirstChar 97 /LastChar 98 /Widths [1000 1000] >>",
                     "<< /Length " + std::to_string(glyph.size()) + " >>\nstream\n" + glyph + "\nendstream",
                     "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F9 5 0 R >> >> "
                     "/Length " +
                         std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream",
                     "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Group << /S /Transparency >> "
                     "/Resources << /Font << /F9 5 0 R >> >> /Length " +
                         std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream",
                     "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Length " +
                         std::to_string(inherited.size()) + " >>\nstream\n" + inherited + "\nendstream"});
}

struct RefusalCase {
    std::string content;
    int refusal;
};

class Refusals : public ParagraphEditTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, AreClearAndChangeNothing)
{
    WriteFileBytes(PathIn("hard.pdf"), HardCasesPdf(GetParam().content));
    ASSERT_TRUE(OpenFile(PathIn("hard.pdf")));
    ASSERT_GE(m_analyser->CountParagraphs(), 1);
    IPD_Paragraph* paragraph = Paragraph(0);
    EXPECT_EQ(GetParam().refusal, paragraph->GetEditRefusal());
    const std::string before = TextOf(paragraph);
    const uint64_t version = engine::PageImpl::From(m_page.get())->ContentVersion();
    const int changed = paragraph->InsertText(0, nullptr, 0, 0xFF000000, "x", 0, 0, -1, nullptr);
    if (GetParam().refusal == PD_PARA_EDITABLE) {
        EXPECT_EQ(1, changed);
        EXPECT_EQ(0, paragraph->Commit());
        EXPECT_GT(engine::PageImpl::From(m_page.get())->ContentVersion(), version);
    } else {
        EXPECT_EQ(0, changed);
        EXPECT_EQ(0, paragraph->SetBold(0, 2, 1, nullptr));
        EXPECT_EQ(0, paragraph->Translate(5, 5, nullptr));
        EXPECT_EQ(PD_ERROR, m_analyser->DeleteParagraph(paragraph, nullptr));
        EXPECT_EQ(PD_ERROR, paragraph->Commit());
        EXPECT_EQ(before, TextOf(paragraph));
        EXPECT_EQ(0, paragraph->IsEdited());
        // The page was not written.
        EXPECT_EQ(version, engine::PageImpl::From(m_page.get())->ContentVersion());
    }
}

INSTANTIATE_TEST_SUITE_P(
    HardCases, Refusals,
    testing::Values(RefusalCase{"BT /F1 12 Tf 72 700 Td (Plain text) Tj ET", PD_PARA_EDITABLE},
                    RefusalCase{"BT /F1 12 Tf 0 1 -1 0 300 300 Tm (Rotated text) Tj ET", PD_PARA_ROTATED},
                    RefusalCase{"BT /T3 12 Tf 72 700 Td (abab) Tj ET", PD_PARA_TYPE3},
                    // A plain form's text is opened into the page's content when written; a
                    // group's is composited apart and stays refused.
                    RefusalCase{"/X1 Do", PD_PARA_EDITABLE},
                    RefusalCase{"/X2 Do", PD_PARA_FORM_XOBJECT},
                    // A font the resources do not name: MuPDF draws it with a stand-in.
                    RefusalCase{"BT /F7 12 Tf 72 700 Td (Unnamed font) Tj ET", PD_PARA_UNKNOWN_FONT},
                    RefusalCase{"q BT /F1 12 Tf 4 Tr 72 700 Td (Clipping text) Tj ET Q", PD_PARA_CLIP_TEXT}));

// A form whose text is shown in the font of the state it is drawn in cannot be opened into the
// page (that state's font is not kept with the form's object): the edit is not made, and the
// page keeps the form and its text rather than losing the text.
TEST_F(ParagraphEditTest, AFormThatTakesItsFontFromItsDrawingStateStaysShut)
{
    WriteFileBytes(PathIn("hard.pdf"), HardCasesPdf("BT /F1 12 Tf ET /X3 Do"));
    ASSERT_TRUE(OpenFile(PathIn("hard.pdf")));
    ASSERT_GE(m_analyser->CountParagraphs(), 1);
    IPD_Paragraph* paragraph = Paragraph(0);
    ASSERT_EQ("Inherited font", TextOf(paragraph));
    const uint64_t version = engine::PageImpl::From(m_page.get())->ContentVersion();
    EXPECT_EQ(0, paragraph->InsertText(0, nullptr, 0, 0xFF000000, "x", 0, 0, -1, nullptr));
    EXPECT_EQ(version, engine::PageImpl::From(m_page.get())->ContentVersion());
    EXPECT_EQ(PD_PAGEOBJ_FORM, m_page->GetObject(m_page->CountObjects() - 1)->GetType());
}

TEST_F(ParagraphEditTest, TextReadWithoutItsPageIsReadOnly)
{
    ASSERT_TRUE(Open(TextLines(1, {"Read only"})));
    TextPagePtr text(m_page->GetTextPage());
    ASSERT_EQ(0, text->Load());
    AnalyserPtr analyser(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(0, analyser->Analyse(text.get()));
    IPD_Paragraph* paragraph = analyser->GetParagraph(0);
    ASSERT_NE(nullptr, paragraph);
    EXPECT_EQ(PD_PARA_READ_ONLY, paragraph->GetEditRefusal());
    EXPECT_EQ(0, paragraph->InsertText(0, nullptr, 0, 0xFF000000, "x", 0, 0, -1, nullptr));
    const PointF at{72, 600};
    EXPECT_EQ(nullptr, analyser->NewParagraph(&at, 20, 12));
}

TEST_F(ParagraphEditTest, AnEditedParagraphWritesTextThatExtractsAndAddsLittle)
{
    ASSERT_TRUE(Open(TextLines(1, {"The original paragraph sits", "on two lines of this page."})));
    const size_t original = FileSize(PathIn("fixture.pdf"));
    ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("before.pdf")));
    IPD_Paragraph* paragraph = Paragraph(0);
    ASSERT_EQ(1, paragraph->InsertText(4, nullptr, 0, 0xFF000000, "edited ", 0, 0, -1, nullptr));
    const int end = paragraph->CountChars();
    ASSERT_EQ(1,
              paragraph->InsertText(end, nullptr, 0, 0xFF000000, " 这是编辑后新增的一行中文文字。", 0, 0, -1, nullptr));
    // Every edit went into the page's content as it was made.
    ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("edited.pdf")));

    EXPECT_EQ(0, QpdfCheck(PathIn("edited.pdf")));
    // The paragraph keeps the page's width, so its text wraps onto more lines now.
    EXPECT_GE(paragraph->CountLines(), 3);
    std::string text = MutoolText(PathIn("edited.pdf"));
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
    EXPECT_NE(std::string::npos,
              text.find("Theeditedoriginalparagraphsitsontwolinesofthispage.这是编辑后新增的一行中文文字。"))
        << text;
    const size_t growth = FileSize(PathIn("edited.pdf")) - FileSize(PathIn("before.pdf"));
    RecordProperty("edited_paragraph_growth_bytes", std::to_string(growth));
    RecordProperty("fixture_bytes", std::to_string(original));
    EXPECT_LT(growth, 30000u);
}

TEST_F(ParagraphEditTest, TextWrittenByTheEngineReadsBackAsEditableText)
{
    // Write a paragraph with a subset of Liberation Sans, save, and open the file afresh: the
    // subset is now a font of the document that lacks most glyphs.
    DocumentPtr blank = NewBlankDocument();
    {
        AnalyserPtr analyser(PDSDK_CreateLogicalStructAnalyser());
        PagePtr page(blank->GetPage(0));
        ASSERT_EQ(0, page->Parse());
        ASSERT_EQ(0, analyser->Analyse(page.get()));
        const PointF at{72, 720};
        IPD_Paragraph* added = analyser->NewParagraph(&at, 20, 14);
        ASSERT_EQ(1, added->InsertText(0, nullptr, 14, 0xFF000000, "Hello", 0, 0, 0, nullptr));
        ASSERT_TRUE(SaveDocument(blank.get(), PathIn("subset.pdf")));
    }
    ASSERT_TRUE(OpenFile(PathIn("subset.pdf")));
    ASSERT_EQ(1, m_analyser->CountParagraphs());
    IPD_Paragraph* paragraph = Paragraph(0);
    ASSERT_EQ(PD_PARA_EDITABLE, paragraph->GetEditRefusal());
    EXPECT_EQ("Hello", TextOf(paragraph));
    IPD_Font* subset = paragraph->GetFontAt(1);
    ASSERT_NE(nullptr, subset);
    EXPECT_EQ(1, subset->HasGlyph('l'));
    EXPECT_EQ(0, subset->HasGlyph('Z'));
    // "lo" can be written with the subset; "Z" takes the installed face of the same family.
    ASSERT_EQ(1, paragraph->InsertText(5, nullptr, 0, 0xFF000000, "lo Z", 0, 0, 0, nullptr));
    EXPECT_EQ(subset, paragraph->GetFontAt(7));
    IPD_Font* fallback = paragraph->GetFontAt(9);
    ASSERT_NE(nullptr, fallback);
    EXPECT_NE(subset, fallback);
    EXPECT_STREQ("Liberation Sans", fallback->GetFamilyName());
    EXPECT_EQ(1, fallback->HasGlyph('Z'));
}

}  // namespace
}  // namespace orvend::test

namespace orvend::test {
namespace {

struct CommittedText {
    std::string text;
    std::vector<FloatRect> boxes;  // of every character that is not a space or line end
};

std::vector<CommittedText> ReadParagraphs(IPD_LogicalStructAnalyser* analyser)
{
    std::vector<CommittedText> paragraphs;
    for (int i = 0; i < analyser->CountParagraphs(); ++i) {
        IPD_Paragraph* paragraph = analyser->GetParagraph(i);
        CommittedText placed;
        placed.text = paragraph->GetText(0, paragraph->CountChars() - 1);
        for (int p = 0; p < paragraph->CountChars(); ++p) {
            const std::string ch = paragraph->GetText(p, p);
            if (ch == " " || ch == "\r\n")
                continue;
            PointF upperLeft, lowerRight;
            paragraph->GetCharPosition(p, &upperLeft, &lowerRight);
            placed.boxes.push_back(FloatRect{upperLeft.x, lowerRight.y, lowerRight.x, upperLeft.y});
        }
        paragraphs.push_back(placed);
    }
    return paragraphs;
}

TEST_F(ParagraphEditTest, AnUneditedParagraphIsRewrittenWithItsOwnCodesAtItsOwnPlaces)
{
    std::vector<FixtureLine> lines = TextLines(1, {"Latin text in a simple font,", "written with WinAnsi codes."});
    for (const FixtureLine& line : TextLines(2, {"中文用字形编号写成", "第二行"}, 72, 600))
        lines.push_back(line);
    lines.push_back(FixtureLine{3, 10, 72, 500, "Monospaced (and escaped) text", "1 0 0.2 1"});
    ASSERT_TRUE(Open(lines));
    const std::vector<CommittedText> before = ReadParagraphs(m_analyser.get());
    ASSERT_EQ(3u, before.size());

    // The page's content is replaced by the paragraphs' own fragments.
    std::vector<engine::TextFragment> fragments;
    for (int i = 0; i < m_analyser->CountParagraphs(); ++i)
        fragments.push_back(engine::ParagraphImpl::From(Paragraph(i))->Fragment());
    fz_context* ctx = engine::ThreadContext();
    pdf_document* doc = engine::DocumentImpl::From(m_document.get())->PdfDocument();
    pdf_obj* page = pdf_lookup_page_obj(ctx, doc, 0);
    fz_buffer* empty = fz_new_buffer(ctx, 1);
    pdf_dict_put_drop(ctx, page, PDF_NAME(Contents), pdf_add_stream(ctx, doc, empty, nullptr, 0));
    fz_drop_buffer(ctx, empty);
    for (const engine::TextFragment& fragment : fragments)
        ASSERT_TRUE(AppendFragment(m_document.get(), 0, fragment));
    ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("rewritten.pdf")));
    EXPECT_EQ(0, QpdfCheck(PathIn("rewritten.pdf")));

    ASSERT_TRUE(OpenFile(PathIn("rewritten.pdf")));
    const std::vector<CommittedText> after = ReadParagraphs(m_analyser.get());
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].text, after[i].text);
        ASSERT_EQ(before[i].boxes.size(), after[i].boxes.size());
        for (size_t k = 0; k < before[i].boxes.size(); ++k) {
            EXPECT_NEAR(before[i].boxes[k].left, after[i].boxes[k].left, 0.02) << i << ':' << k;
            EXPECT_NEAR(before[i].boxes[k].bottom, after[i].boxes[k].bottom, 0.02) << i << ':' << k;
            EXPECT_NEAR(before[i].boxes[k].right, after[i].boxes[k].right, 0.02) << i << ':' << k;
        }
    }
    // No font was added: the page's own fonts wrote their own text.
    page = pdf_lookup_page_obj(ctx, engine::DocumentImpl::From(m_document.get())->PdfDocument(), 0);
    EXPECT_EQ(3, pdf_dict_len(ctx, pdf_dict_getp(ctx, page, "Resources/Font")));
}

TEST_F(ParagraphEditTest, TextOnARotatedPageIsUprightInPageSpaceAndEditable)
{
    WriteFileBytes(PathIn("rotated.pdf"), TextPagePdf(TextLine(72, 700, "Upright on a turned page"), 90));
    ASSERT_TRUE(OpenFile(PathIn("rotated.pdf")));
    IPD_Paragraph* paragraph = Paragraph(0);
    EXPECT_EQ(0, paragraph->GetOrientation());
    EXPECT_EQ(PD_PARA_EDITABLE, paragraph->GetEditRefusal());
    ASSERT_EQ(1, paragraph->InsertText(0, nullptr, 0, 0xFF000000, "Still ", 0, 0, -1, nullptr));
    const PointF top = CaretTop(paragraph, 0);
    EXPECT_NEAR(72, top.x, 0.01);
    EXPECT_GT(top.y, 700);
}

}  // namespace
}  // namespace orvend::test

namespace orvend::test {
namespace {

TEST_F(ParagraphEditTest, InvisibleTextStaysInvisibleWhenEdited)
{
    WriteFileBytes(PathIn("ocr.pdf"), TextPagePdf("BT /F1 12 Tf 3 Tr 72 700 Td (Recognised words) Tj ET"));
    ASSERT_TRUE(OpenFile(PathIn("ocr.pdf")));
    IPD_Paragraph* paragraph = Paragraph(0);
    ASSERT_EQ(PD_PARA_EDITABLE, paragraph->GetEditRefusal());
    ASSERT_EQ(1, paragraph->InsertText(10, nullptr, 0, 0xFF000000, " text", 0, 0, -1, nullptr));
    EXPECT_EQ("Recognised text words", TextOf(paragraph));
    const std::string content = ContentOf(paragraph);
    EXPECT_NE(std::string::npos, content.find("3 Tr")) << content;
    EXPECT_EQ(std::string::npos, content.find("0 Tr")) << content;
}

}  // namespace
}  // namespace orvend::test
