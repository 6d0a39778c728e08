// The text side of the page objects, as the paragraph commit uses it: the glyphs of the page's
// text objects where MuPDF's text extraction sees them, new text objects, batched writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ContentFixtures.h"
#include "DocumentTestSupport.h"
#include "RenderFixtures.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"
#include "engine/content/PageObjectImpl.h"
#include "engine/content/PageObjectList.h"
#include "engine/content/TextObjects.h"

namespace orvend::test {
namespace {

using namespace orvend::engine::content;
using orvend::engine::PageImpl;

// A gap between the two counts means MuPDF sees text that the page's own text objects don't hold,
// such as text inside a form.
struct Extracted {
    int characters = 0;  // not counting the spaces MuPDF adds between words
    int matched = 0;  // those with a page glyph of the same character at the same origin
};

// Compares MuPDF's text extraction of the page with the glyphs of its text objects.
Extracted MatchExtraction(IPD_Page* page)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    PageImpl* impl = PageImpl::From(page);
    const std::vector<PageGlyph> glyphs = PageGlyphs(impl->Objects());
    // MuPDF reports extracted characters in device space, while the glyphs are compared in the
    // page's own coordinates. The inverse of the page transform brings each extracted origin back;
    // without it the y values would run the other way.
    fz_matrix pageToDevice = fz_identity;
    pdf_page_transform(ctx, impl->PdfPage(), nullptr, &pageToDevice);
    const fz_matrix deviceToPage = fz_invert_matrix(pageToDevice);
    Extracted result;
    fz_stext_page* text = fz_new_stext_page_from_page(ctx, impl->FzPage(), nullptr);
    for (fz_stext_block* block = text->first_block; block; block = block->next) {
        // Only text blocks have the `u.t` member of the union filled, so a block of another type,
        // such as an image, must be skipped before its lines are walked.
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                // Spaces that the page really draws are skipped as well, because they can't be
                // told apart here from the ones MuPDF adds.
                if (ch->c == ' ')
                    continue;
                ++result.characters;
                const fz_point origin = fz_transform_point(ch->origin, deviceToPage);
                for (const PageGlyph& glyph : glyphs) {
                    // The tolerance of 0.01 absorbs the float rounding of the transform there and
                    // back.
                    if (glyph.unicode == ch->c && std::fabs(glyph.origin.x - origin.x) < 0.01f &&
                        std::fabs(glyph.origin.y - origin.y) < 0.01f) {
                        ++result.matched;
                        // Stopping at the first hit counts a character once even if two glyphs lie
                        // on the same spot, so `matched` can't exceed `characters`.
                        break;
                    }
                }
            }
        }
    }
    // The blocks, lines and characters belong to the text page, so it is dropped only after the
    // walk.
    fz_drop_stext_page(ctx, text);
    return result;
}

class ContentTextTest : public EngineDocumentTest {};

TEST_F(ContentTextTest, PageGlyphsAreWhereTextExtractionFindsThem)
{
    for (const char* name : {"paper.pdf", "cjk.pdf"}) {
        int status = -1;
        DocumentPtr document = LoadDocument(DataFile(name), &status);
        ASSERT_EQ(status, 0);
        PagePtr page(document->GetPage(0));
        const Extracted found = MatchExtraction(page.get());
        // The lower bound keeps the next check from passing as 0 == 0 when nothing was extracted.
        EXPECT_GT(found.characters, 100) << name;
        EXPECT_EQ(found.matched, found.characters) << name;
    }
}

TEST_F(ContentTextTest, TextInsideFormsIsNotAmongThePageGlyphs)
{
    int status = -1;
    DocumentPtr document = LoadDocument(WriteFixture(m_dir, "forms.pdf", FormsPdf()), &status);
    ASSERT_EQ(status, 0);
    PagePtr page(document->GetPage(0));
    // The expected count below comes from a string without spaces, 29 characters, because
    // `MatchExtraction` skips spaces on its side too.
    const Extracted found = MatchExtraction(page.get());
    // Only the page's own line is there; the "Logo" texts are inside forms.
    EXPECT_EQ(found.matched, static_cast<int>(std::string("Forms:pagetextbetweenXObjects").size()));
    EXPECT_GT(found.characters, found.matched);
}

TEST_F(ContentTextTest, NewTextObjectsAreDrawnAndExtracted)
{
    int status = -1;
    WriteBlankPdf(PathIn("blank.pdf"), 1, 200, 100);
    DocumentPtr document = LoadDocument(PathIn("blank.pdf"), &status);
    PagePtr page(document->GetPage(0));
    fz_context* ctx = orvend::engine::ThreadContext();
    pdf_document* doc = PageImpl::From(page.get())->PdfPage()->doc;
    fz_font* helvetica = fz_new_base14_font(ctx, "Helvetica");
    pdf_obj* font = pdf_add_simple_font(ctx, doc, helvetica, PDF_SIMPLE_ENCODING_LATIN);
    fz_drop_font(ctx, helvetica);
    // The middle item has no text, only the number -500, so the characters expected below are the
    // 2 of "Hi" and the 5 of "there", and a space that extraction puts between them isn't counted.
    PageObjectImpl* text = NewTextObject(doc, font, 30, fz_translate(20, 40),
                                         {TextItem{"Hi", 0}, TextItem{{}, -500}, TextItem{"there", 0}},
                                         Colour{NamedRes{"DeviceRGB", {}}, {1, 0, 0}, NamedRes{}});
    pdf_drop_obj(ctx, font);
    ASSERT_TRUE(text);
    ASSERT_EQ(page->InsertObject(0, text), 0);
    ASSERT_EQ(page->CountObjects(), 1);
    EXPECT_TRUE(page->GetObject(0)->IsText());
    const Extracted found = MatchExtraction(page.get());
    EXPECT_EQ(found.characters, 7);
    EXPECT_EQ(found.matched, 7);

    // Extraction alone doesn't show that the fill colour reached the page, so the page is also
    // rendered. The mask drops the top byte of each pixel, and only pure red counts; blended
    // pixels at the glyph edges don't.
    EngineRef<IPD_DIBitmap> bitmap(RenderAt(page.get(), 72));
    int red = 0;
    for (int y = 0; y < bitmap->GetHeight(); ++y)
        for (int x = 0; x < bitmap->GetWidth(); ++x)
            red += (PixelAt(*bitmap, x, y) & 0xFFFFFF) == 0xFF0000;
    EXPECT_GT(red, 50);
}

TEST_F(ContentTextTest, ABatchWritesThePageOnce)
{
    int status = -1;
    DocumentPtr document = LoadDocument(DataFile("paper.pdf"), &status);
    PagePtr page(document->GetPage(0));
    PageObjectList& list = PageImpl::From(page.get())->Objects();
    fz_context* ctx = orvend::engine::ThreadContext();
    // This looks up the page's /Contents reference anew on each call and returns its object
    // number, so a changed number shows that the page was given a new content object.
    auto contents = [&] {
        return pdf_to_num(ctx, pdf_dict_get(ctx, PageImpl::From(page.get())->PdfPage()->obj, PDF_NAME(Contents)));
    };
    const int original = contents();
    list.BeginBatch();
    // Both objects are moved inside the batch, so the unchanged number afterwards covers two edits
    // and not just the first.
    ASSERT_EQ(page->GetObject(0)->Translate(0, 10), 0);
    ASSERT_EQ(page->GetObject(1)->Translate(0, 10), 0);
    EXPECT_EQ(contents(), original);  // nothing written yet
    ASSERT_TRUE(list.EndBatch());
    EXPECT_NE(contents(), original);
}

}  // namespace
}  // namespace orvend::test
