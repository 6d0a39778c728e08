// Paragraph edits written into the page: the paragraph's own glyphs leave their text objects, the
// other text stays where it is, the new text is there for every reader at once, and undo, redo
// and deletion work across commits and saves.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ContentFixtures.h"
#include "FragmentTestSupport.h"
#include "ParagraphEditFixture.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_PageSnapshot.h"
#include "engine/PageImpl.h"
#include "tests/engine/AnnotFixtures.h"

namespace orvend::test {
namespace {

using engine::PageImpl;

constexpr unsigned kBlackText = 0xFF000000;

std::string PageTextOf(IPD_Page* page)
{
    EngineRef<IPD_TextPage> text(page->GetTextPage());
    if (!text || text->Load() != 0 || text->CountChars() == 0)
        return "";
    const char* all = text->GetTextRange(0, text->CountChars() - 1);
    return all ? all : "";
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string WithoutWhiteSpace(std::string text)
{
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\f'; });
    return text;
}

// The boxes of a paragraph's characters as a fresh analysis of the page reads them.
std::vector<FloatRect> BoxesOfParagraphWith(IPD_Page* page, const std::string& text)
{
    AnalyserPtr analyser(PDSDK_CreateLogicalStructAnalyser());
    std::vector<FloatRect> boxes;
    if (analyser->Analyse(page) != 0)
        return boxes;
    for (int i = 0; i < analyser->CountParagraphs(); ++i) {
        IPD_Paragraph* paragraph = analyser->GetParagraph(i);
        const char* all = paragraph->GetText(0, paragraph->CountChars() - 1);
        if (!all || std::string(all) != text)
            continue;
        for (int p = 0; p < paragraph->CountChars(); ++p) {
            PointF upperLeft, lowerRight;
            paragraph->GetCharPosition(p, &upperLeft, &lowerRight);
            boxes.push_back(FloatRect{upperLeft.x, lowerRight.y, lowerRight.x, upperLeft.y});
        }
    }
    return boxes;
}

uint64_t VersionOf(IPD_Page* page)
{
    return PageImpl::From(page)->ContentVersion();
}

class ParagraphOnPageTest : public ParagraphEditTest {
protected:
    bool OpenTwoParagraphs()
    {
        std::vector<FixtureLine> lines = TextLines(1, {"First paragraph on line one", "and its second line."});
        for (const FixtureLine& line : TextLines(1, {"Second paragraph stays put."}, 72, 600))
            lines.push_back(line);
        return Open(lines) && m_analyser->CountParagraphs() == 2;
    }
    EngineRef<IPD_DIBitmap> Render() { return EngineRef<IPD_DIBitmap>(RenderAt(m_page.get(), 96)); }
};

TEST_F(ParagraphOnPageTest, AnEditIsWrittenAtOnceAndTheOtherTextStaysWhereItWas)
{
    ASSERT_TRUE(OpenTwoParagraphs());
    const std::vector<FloatRect> before = BoxesOfParagraphWith(m_page.get(), "Second paragraph stays put.");
    ASSERT_FALSE(before.empty());
    const uint64_t version = VersionOf(m_page.get());

    IPD_Paragraph* paragraph = Paragraph(0);
    ASSERT_EQ(1, paragraph->InsertText(6, nullptr, 0, kBlackText, "edited ", 0, 0, -1, nullptr));
    EXPECT_GT(VersionOf(m_page.get()), version);
    EXPECT_EQ(0, paragraph->Commit());

    // The page's own text now reads the new paragraph once, and the old one not at all.
    const std::string text = WithoutWhiteSpace(PageTextOf(m_page.get()));
    EXPECT_EQ(1u, Occurrences(text, "Firsteditedparagraphonlineoneanditssecondline.")) << text;
    EXPECT_EQ(0u, Occurrences(text, "Firstparagraph")) << text;
    const std::vector<FloatRect> after = BoxesOfParagraphWith(m_page.get(), "Second paragraph stays put.");
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(before[i].left, after[i].left, 0.01) << i;
        EXPECT_NEAR(before[i].bottom, after[i].bottom, 0.01) << i;
    }

    ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("edited.pdf")));
    EXPECT_EQ(0, QpdfCheck(PathIn("edited.pdf")));
    const std::string extracted = WithoutWhiteSpace(MutoolText(PathIn("edited.pdf")));
    EXPECT_EQ(1u, Occurrences(extracted, "Firsteditedparagraphonlineoneanditssecondline.")) << extracted;
    EXPECT_EQ(1u, Occurrences(extracted, "Secondparagraphstaysput.")) << extracted;
}

TEST_F(ParagraphOnPageTest, UndoAndRedoAreExactAcrossCommitsAndASave)
{
    ASSERT_TRUE(OpenTwoParagraphs());
    const std::string text0 = PageTextOf(m_page.get());
    EngineRef<IPD_DIBitmap> render0 = Render();
    IPD_Paragraph* paragraph = Paragraph(0);

    UndoPtr insert(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_INSERT));
    ASSERT_EQ(1, paragraph->InsertText(0, nullptr, 0, kBlackText, "The ", 0, 0, -1, insert.get()));
    ASSERT_EQ(0, paragraph->Commit());
    const std::string text1 = PageTextOf(m_page.get());
    EngineRef<IPD_DIBitmap> render1 = Render();
    UndoPtr bold(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_BOLD));
    ASSERT_EQ(1, paragraph->SetBold(0, paragraph->CountChars(), 1, bold.get()));
    UndoPtr centre(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_ALIGNMENT));
    ASSERT_EQ(1, paragraph->SetAlignment(0, 0, PD_ALIGN_CENTER, centre.get()));
    ASSERT_EQ(0, paragraph->Commit());
    EngineRef<IPD_DIBitmap> render2 = Render();
    EXPECT_GT(DifferingPerMillion(render1.get(), render2.get(), 48), 1000);

    // Saved and taken up again from the saved file, as the program's save does.
    ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("saved.pdf")));
    m_document->Close(1);
    ASSERT_EQ(PD_LOAD_OK, m_document->Load(PathIn("saved.pdf").c_str(), 1));

    ASSERT_EQ(0, centre->Undo(m_analyser.get()));
    ASSERT_EQ(0, bold->Undo(m_analyser.get()));
    EXPECT_EQ(text1, PageTextOf(m_page.get()));
    EngineRef<IPD_DIBitmap> undone1 = Render();
    EXPECT_LT(DifferingPerMillion(render1.get(), undone1.get(), 48), 300);
    ASSERT_EQ(0, insert->Undo(m_analyser.get()));
    EXPECT_EQ(text0, PageTextOf(m_page.get()));
    EngineRef<IPD_DIBitmap> undone0 = Render();
    EXPECT_LT(DifferingPerMillion(render0.get(), undone0.get(), 48), 300);

    ASSERT_EQ(0, insert->Redo(m_analyser.get()));
    ASSERT_EQ(0, bold->Redo(m_analyser.get()));
    ASSERT_EQ(0, centre->Redo(m_analyser.get()));
    EngineRef<IPD_DIBitmap> redone = Render();
    EXPECT_LT(DifferingPerMillion(render2.get(), redone.get(), 48), 300);
    ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("redone.pdf")));
    EXPECT_EQ(0, QpdfCheck(PathIn("redone.pdf")));
    EXPECT_EQ(1u, Occurrences(WithoutWhiteSpace(MutoolText(PathIn("redone.pdf"))), "TheFirstparagraph"));
}

// The analyser is meant to live as long as the page is edited; analysing again reads the text as
// written, editable, and the items of the earlier history leave the page alone.
TEST_F(ParagraphOnPageTest, AnalysingAgainReadsTheWrittenTextAndEndsTheEarlierHistory)
{
    ASSERT_TRUE(OpenTwoParagraphs());
    UndoPtr item(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_INSERT));
    ASSERT_EQ(1, Paragraph(0)->InsertText(0, nullptr, 0, kBlackText, "Ünïcode ", 0, 0, -1, item.get()));
    ASSERT_EQ(0, m_analyser->Analyse(m_page.get()));
    const uint64_t version = VersionOf(m_page.get());
    EXPECT_EQ(PD_ERROR, item->Undo(m_analyser.get()));
    EXPECT_EQ(version, VersionOf(m_page.get()));
    IPD_Paragraph* again = Paragraph(0);
    ASSERT_EQ(PD_PARA_EDITABLE, again->GetEditRefusal());
    EXPECT_EQ("ÜnïcodeFirstparagraphonlineoneanditssecondline.",
              WithoutWhiteSpace(again->GetText(0, again->CountChars() - 1)));
    ASSERT_EQ(8, again->DeleteRange(0, 8, nullptr));
    EXPECT_EQ(1u, Occurrences(WithoutWhiteSpace(PageTextOf(m_page.get())), "Firstparagraphonlineone"));
    EXPECT_EQ(0u, Occurrences(PageTextOf(m_page.get()), "Ünïcode"));
}

TEST_F(ParagraphOnPageTest, DeletingAParagraphTakesItsTextOffThePageAndUndoPutsItBack)
{
    ASSERT_TRUE(OpenTwoParagraphs());
    EngineRef<IPD_DIBitmap> before = Render();
    UndoPtr item(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_DELETE_PARAGRAPH));
    ASSERT_EQ(0, m_analyser->DeleteParagraph(Paragraph(0), item.get()));
    ASSERT_EQ(1, m_analyser->CountParagraphs());
    EXPECT_EQ("Secondparagraphstaysput.", WithoutWhiteSpace(PageTextOf(m_page.get())));
    ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("deleted.pdf")));
    EXPECT_EQ(0, QpdfCheck(PathIn("deleted.pdf")));
    EXPECT_EQ("Secondparagraphstaysput.", WithoutWhiteSpace(MutoolText(PathIn("deleted.pdf"))));

    ASSERT_EQ(0, item->Undo(m_analyser.get()));
    ASSERT_EQ(2, m_analyser->CountParagraphs());
    EngineRef<IPD_DIBitmap> back = Render();
    EXPECT_LT(DifferingPerMillion(before.get(), back.get(), 48), 300);
    ASSERT_EQ(0, item->Redo(m_analyser.get()));
    EXPECT_EQ("Secondparagraphstaysput.", WithoutWhiteSpace(PageTextOf(m_page.get())));
}

TEST_F(ParagraphOnPageTest, ANewParagraphGoesOnTopInAnEmbeddedSubset)
{
    DocumentPtr blank = NewBlankDocument();
    PagePtr page(blank->GetPage(0));
    ASSERT_EQ(0, page->Parse());
    AnalyserPtr analyser(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(0, analyser->Analyse(page.get()));
    const PointF at{72, 720};
    IPD_Paragraph* added = analyser->NewParagraph(&at, 20, 14);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(0, added->GetPageObjectIndex());
    ASSERT_EQ(1, added->InsertText(0, nullptr, 14, 0xFF0000FF, "A new paragraph", 0, 1, 0, nullptr));
    ASSERT_EQ(0, added->Commit());
    // One text object and the underline.
    ASSERT_EQ(2, page->CountObjects());
    EXPECT_EQ(1, page->GetObject(0)->IsText());
    EXPECT_EQ(1, page->GetObject(1)->IsPath());
    EXPECT_EQ(2, added->GetPageObjectIndex());
    ASSERT_TRUE(SaveDocument(blank.get(), PathIn("new.pdf")));
    EXPECT_EQ(0, QpdfCheck(PathIn("new.pdf")));
    EXPECT_EQ("Anewparagraph", WithoutWhiteSpace(MutoolText(PathIn("new.pdf"))));
    const std::string bytes = ReadFileBytes(PathIn("new.pdf"));
    EXPECT_NE(std::string::npos, bytes.find("/FontFile2"));
    EXPECT_LT(bytes.size(), 30000u);
}

// The program may take an underline (a path) off the page and keep it for its undo step: the
// paragraph's next write draws a new underline and leaves that object off the page.
TEST_F(ParagraphOnPageTest, AnUnderlineTheProgramRemovedStaysRemoved)
{
    DocumentPtr blank = NewBlankDocument();
    PagePtr page(blank->GetPage(0));
    ASSERT_EQ(0, page->Parse());
    AnalyserPtr analyser(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(0, analyser->Analyse(page.get()));
    const PointF at{72, 720};
    IPD_Paragraph* added = analyser->NewParagraph(&at, 20, 14);
    ASSERT_EQ(1, added->InsertText(0, nullptr, 14, kBlackText, "Underlined", 0, 1, 0, nullptr));
    IPD_PageObject* rule = page->GetObject(1);
    ASSERT_EQ(1, rule->IsPath());
    ASSERT_EQ(0, page->RemoveObject(rule));
    ASSERT_EQ(1, added->InsertText(10, nullptr, 14, kBlackText, "!", 0, 1, 0, nullptr));
    EXPECT_EQ(-1, page->IndexOfObject(rule));
    ASSERT_EQ(2, page->CountObjects());
    EXPECT_EQ(1, page->GetObject(1)->IsPath());
}

// A subset the engine embedded and that nothing uses any more (the page put back as it was before
// the text was typed) is left out by a save that drops unused objects. Typed again after the
// document was taken up from that file, the face is embedded anew rather than named by the
// number of an object that is gone.
TEST_F(ParagraphOnPageTest, AFaceWhoseSubsetASaveDroppedIsEmbeddedAgain)
{
    DocumentPtr blank = NewBlankDocument();
    ASSERT_TRUE(SaveDocument(blank.get(), PathIn("blank.pdf")));
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("blank.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    PagePtr page(document->GetPage(0));
    ASSERT_EQ(0, page->Parse());
    EngineRef<IPD_PageSnapshot> empty(PDSDK_ClonePageHandler(document.get(), page->GetHandle()));
    {
        AnalyserPtr analyser(PDSDK_CreateLogicalStructAnalyser());
        ASSERT_EQ(0, analyser->Analyse(page.get()));
        const PointF at{72, 720};
        ASSERT_EQ(1,
                  analyser->NewParagraph(&at, 20, 24)->InsertText(0, nullptr, 24, kBlackText, "Hello", 0, 0, 0, nullptr));
    }
    ASSERT_EQ(0, PDSDK_CopyPageHandler(document.get(), page->GetHandle(), empty.get()));
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    ASSERT_EQ(0, creator->Attach(document.get(), PD_CREATE_REMOVE_UNUSED | PD_CREATE_COMPRESS));
    ASSERT_EQ(0, creator->Save(PathIn("dropped.pdf").c_str(), nullptr, nullptr));
    document->Close(1);
    ASSERT_EQ(PD_LOAD_OK, document->Load(PathIn("dropped.pdf").c_str(), 1));

    AnalyserPtr analyser(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(0, analyser->Analyse(page.get()));
    const PointF at{72, 720};
    ASSERT_EQ(1, analyser->NewParagraph(&at, 20, 24)->InsertText(0, nullptr, 24, kBlackText, "Hello", 0, 0, 0, nullptr));
    ASSERT_TRUE(SaveDocument(document.get(), PathIn("typed.pdf")));
    EXPECT_EQ(0, QpdfCheck(PathIn("typed.pdf")));
    EXPECT_EQ("Hello", WithoutWhiteSpace(MutoolText(PathIn("typed.pdf"))));
    EXPECT_NE(std::string::npos, ReadFileBytes(PathIn("typed.pdf")).find("/FontFile2"));
}

// A face embedded as a subset and then extended in place: MuPDF keeps the fonts it loaded, and
// without being told drew the extended font with its old program, so the new letter was missing.
TEST_F(ParagraphOnPageTest, LettersAddedToAnEmbeddedSubsetShowAtOnce)
{
    DocumentPtr blank = NewBlankDocument();
    PagePtr page(blank->GetPage(0));
    ASSERT_EQ(0, page->Parse());
    AnalyserPtr analyser(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(0, analyser->Analyse(page.get()));
    const PointF at{72, 720};
    IPD_Paragraph* added = analyser->NewParagraph(&at, 20, 48);
    ASSERT_EQ(1, added->InsertText(0, nullptr, 48, kBlackText, "H", 0, 0, 0, nullptr));
    EngineRef<IPD_DIBitmap> first(RenderAt(page.get(), 72));
    ASSERT_EQ(1, added->InsertText(1, nullptr, 48, kBlackText, "W", 0, 0, 0, nullptr));
    EngineRef<IPD_DIBitmap> second(RenderAt(page.get(), 72));
    PointF upperLeft, lowerRight;
    ASSERT_EQ(0, added->GetCharPosition(1, &upperLeft, &lowerRight));
    // Page space to pixels at 72 dpi: x as it is, y from the top of the 792-point page.
    const int left = static_cast<int>(upperLeft.x) + 2, right = static_cast<int>(lowerRight.x) - 2;
    const int top = 792 - static_cast<int>(upperLeft.y) + 2, bottom = 792 - static_cast<int>(lowerRight.y) - 2;
    EXPECT_EQ(0, InkedPixels(*first, left, top, right, bottom));
    EXPECT_GT(InkedPixels(*second, left, top, right, bottom), 50);
}

TEST_F(ParagraphOnPageTest, ThePageObjectIndexIsWhereObjectsPaintedOverTheParagraphBegin)
{
    WriteFileBytes(PathIn("boxed.pdf"),
                   TextPagePdf("BT /F1 12 Tf 72 700 Td (Text under a box) Tj ET 0 0 1 rg 70 695 40 20 re f"));
    ASSERT_TRUE(OpenFile(PathIn("boxed.pdf")));
    IPD_Paragraph* paragraph = Paragraph(0);
    ASSERT_EQ(2, m_page->CountObjects());
    EXPECT_EQ(1, paragraph->GetPageObjectIndex());
    ASSERT_EQ(1, paragraph->InsertText(0, nullptr, 0, kBlackText, "New ", 0, 0, -1, nullptr));
    // The new text where the old was (on two lines now), the box still on top.
    const int above = paragraph->GetPageObjectIndex();
    EXPECT_EQ(m_page->CountObjects() - 1, above);
    EXPECT_GE(above, 1);
    for (int i = 0; i < above; ++i)
        EXPECT_EQ(1, m_page->GetObject(i)->IsText()) << i;
    EXPECT_EQ(1, m_page->GetObject(above)->IsPath());
}

TEST_F(ParagraphOnPageTest, ALongEditKeepsReusingItsObjects)
{
    ASSERT_TRUE(OpenTwoParagraphs());
    IPD_Paragraph* paragraph = Paragraph(0);
    std::set<IPD_PageObject*> seen;
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(1,
                  paragraph->InsertText(paragraph->GetEditPosition(), nullptr, 0, kBlackText, i % 7 ? "x" : " ", 0,
                                        i % 3 == 0 ? 1 : 0, -1, nullptr));
        for (int k = 0; k < m_page->CountObjects(); ++k)
            seen.insert(m_page->GetObject(k));
    }
    // The objects the paragraph needs at most, its underlines and the page's own objects.
    EXPECT_LT(seen.size(), static_cast<size_t>(m_page->CountObjects()) + 10);
}

TEST_F(ParagraphOnPageTest, TaggedTextStaysInItsMarkedContent)
{
    WriteFileBytes(PathIn("tagged.pdf"),
                   TextPagePdf("/P << /MCID 0 >> BDC BT /F1 12 Tf 72 700 Td (Tagged text) Tj ET EMC"));
    ASSERT_TRUE(OpenFile(PathIn("tagged.pdf")));
    ASSERT_EQ(1, Paragraph(0)->InsertText(6, nullptr, 0, kBlackText, " new", 0, 0, -1, nullptr));
    fz_context* ctx = engine::ThreadContext();
    pdf_page* page = PageImpl::From(m_page.get())->PdfPage();
    fz_buffer* buffer = pdf_load_stream(ctx, pdf_dict_get(ctx, page->obj, PDF_NAME(Contents)));
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(ctx, buffer, &data);
    const std::string content(reinterpret_cast<const char*>(data), size);
    fz_drop_buffer(ctx, buffer);
    EXPECT_EQ(1u, Occurrences(content, "/MCID 0")) << content;
    const size_t open = content.find("BDC"), text = content.find("new text"), close = content.rfind("EMC");
    ASSERT_NE(std::string::npos, text) << content;
    EXPECT_LT(open, text) << content;
    EXPECT_LT(text, close) << content;
}

// A page snapshot put back makes the page read its content again; when the objects no longer
// match (here: one object more), the paragraph's own objects are not recognised, and its text is
// then found on the page by the places of its glyphs rather than written a second time.
TEST_F(ParagraphOnPageTest, APageReadAgainWithoutItsObjectsGetsNoSecondCopyOfTheParagraph)
{
    ASSERT_TRUE(OpenTwoParagraphs());
    IPD_Paragraph* paragraph = Paragraph(0);
    ASSERT_EQ(1, paragraph->InsertText(0, nullptr, 0, kBlackText, "Underlined ", 0, 1, -1, nullptr));
    const std::string png = WriteSolidPng(PathIn("red.png"), 4, 4, 0xFF0000);
    IPD_PageObject* image = m_page->AddImageObject(png.c_str(), 400, 100, 20, 20, 255);
    ASSERT_NE(nullptr, image);
    EngineRef<IPD_PageSnapshot> snapshot(PDSDK_ClonePageHandler(m_document.get(), m_page->GetHandle()));
    ASSERT_TRUE(snapshot);
    ASSERT_EQ(0, m_page->RemoveObject(image));
    EngineRef<IPD_DIBitmap> before = EngineRef<IPD_DIBitmap>(RenderAt(m_page.get(), 96));
    ASSERT_EQ(0, PDSDK_CopyPageHandler(m_document.get(), m_page->GetHandle(), snapshot.get()));
    ASSERT_EQ(0, m_page->UpdateContent());
    ASSERT_EQ(0, m_page->RemoveObject(m_page->GetObject(m_page->CountObjects() - 1)));  // the image again

    ASSERT_EQ(0, paragraph->Commit());
    const std::string text = WithoutWhiteSpace(PageTextOf(m_page.get()));
    EXPECT_EQ(1u, Occurrences(text, "UnderlinedFirstparagraph")) << text;
    EngineRef<IPD_DIBitmap> after = EngineRef<IPD_DIBitmap>(RenderAt(m_page.get(), 96));
    EXPECT_LT(DifferingPerMillion(before.get(), after.get(), 48), 300);
    ASSERT_EQ(11, paragraph->DeleteRange(0, 11, nullptr));
    EXPECT_EQ(1u, Occurrences(WithoutWhiteSpace(PageTextOf(m_page.get())), "Firstparagraph"));
}

TEST_F(ParagraphOnPageTest, APageWhoseContentCannotBeRewrittenRefusesEdits)
{
    // More unknown operators than MuPDF will skip: the content counts as damaged.
    std::string content = "BT /F1 12 Tf 72 700 Td (Damaged page) Tj ET\n";
    for (int i = 0; i < 120; ++i)
        content += "1 2 bogus\n";
    WriteFileBytes(PathIn("damaged.pdf"), TextPagePdf(content));
    ASSERT_TRUE(OpenFile(PathIn("damaged.pdf")));
    ASSERT_EQ(PD_CONTENT_DAMAGED, m_page->GetObjectsStatus());
    IPD_Paragraph* paragraph = Paragraph(0);
    EXPECT_EQ(PD_PARA_PAGE_LOCKED, paragraph->GetEditRefusal());
    const uint64_t version = VersionOf(m_page.get());
    EXPECT_EQ(0, paragraph->InsertText(0, nullptr, 0, kBlackText, "x", 0, 0, -1, nullptr));
    EXPECT_EQ(PD_ERROR, m_analyser->DeleteParagraph(paragraph, nullptr));
    EXPECT_EQ(PD_ERROR, paragraph->Commit());
    EXPECT_EQ(version, VersionOf(m_page.get()));
    EXPECT_EQ(1, m_analyser->CountParagraphs());
}

TEST_F(ParagraphOnPageTest, AnAnalyserWhosePageIsReleasedRefusesEdits)
{
    ASSERT_TRUE(OpenTwoParagraphs());
    IPD_Paragraph* paragraph = Paragraph(0);
    m_page.reset();
    EXPECT_EQ(PD_PARA_PAGE_LOCKED, paragraph->GetEditRefusal());
    EXPECT_EQ(0, paragraph->InsertText(0, nullptr, 0, kBlackText, "x", 0, 0, -1, nullptr));
    EXPECT_EQ(PD_ERROR, m_analyser->DeleteParagraph(paragraph, nullptr));
    EXPECT_EQ(0, paragraph->GetPageObjectIndex());
}

}  // namespace
}  // namespace orvend::test
