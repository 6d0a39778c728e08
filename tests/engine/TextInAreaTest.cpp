// Pieces of a page draw only the glyphs that can reach them, and nothing else changes: each piece
// of a page of text, drawn by our draw device, holds exactly the pixels of MuPDF's own drawing of
// the whole page.
#include "RenderFixtures.h"

#include "engine/BandedPathDrawing.h"
#include "engine/EngineContext.h"
#include "engine/TextInArea.h"

#include <mupdf/fitz.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace orvend::test;
using orvend::engine::NewBoundedDrawDevice;
using orvend::engine::TextInArea;
using orvend::engine::ThreadContext;

namespace {

// One text object over the whole page, as TeX writes it: lines across the page, a large line
// whose glyphs stand out of their line, slanted and turned lines and a line run down the page.
const char kPageOfText[] =
    "BT /F1 11 Tf 14 TL 12 585 Td "
    "(The quick brown fox jumps over the lazy dog; glyphs lie across every edge.) Tj "
    "T* (Pack my box with five dozen liquor jugs, and again: ffi fl Wy Ta gjpq.) Tj "
    "T* T* /F1 48 Tf (Qjg Wy@ |{}) Tj "
    "/F1 13 Tf 1 0 0.45 1 30 420 Tm (A slanted line of text, leaning right over the edge.) Tj "
    "0.7 0.7 -0.7 0.7 120 160 Tm (A turned line, crossing pieces on the diagonal.) Tj "
    "0 1 -1 0 380 40 Tm (Down the page: a line turned a quarter.) Tj "
    "1 0 0 1 12 60 Tm /F1 9 Tf 11 TL (Small print at the foot of the page, 0123456789.) Tj "
    "T* (Last line.) Tj ET";

class TextInAreaTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(PDF_LoadSDK(nullptr), 0); }

    void SetUp() override
    {
        m_path = WriteTestPdf(m_folder.Path() + "/text.pdf", {TestPageSpec{400, 600, 0, kPageOfText}});
        fz_context* ctx = ThreadContext();
        m_document = fz_open_document(ctx, m_path.c_str());
        fz_page* page = fz_load_page(ctx, m_document, 0);
        m_list = fz_new_display_list_from_page(ctx, page);
        fz_drop_page(ctx, page);
    }

    void TearDown() override
    {
        fz_context* ctx = ThreadContext();
        fz_drop_display_list(ctx, m_list);
        fz_drop_document(ctx, m_document);
    }

    // The page drawn at scale into area (device pixels), white first; by our device or MuPDF's.
    fz_pixmap* Draw(fz_irect area, float scale, bool ours)
    {
        fz_context* ctx = ThreadContext();
        fz_pixmap* pixmap = fz_new_pixmap_with_bbox(ctx, fz_device_bgr(ctx), area, nullptr, 1);
        fz_clear_pixmap_with_value(ctx, pixmap, 255);
        fz_device* device = ours ? NewBoundedDrawDevice(ctx, pixmap) : fz_new_draw_device(ctx, fz_identity, pixmap);
        fz_run_display_list(ctx, m_list, device, fz_scale(scale, scale), fz_rect_from_irect(area), nullptr);
        fz_close_device(ctx, device);
        fz_drop_device(ctx, device);
        return pixmap;
    }

    // Pixels of piece that differ from the whole page's at the same place.
    static int Mismatches(fz_pixmap* piece, fz_pixmap* whole)
    {
        int mismatches = 0;
        for (int y = 0; y < piece->h; ++y) {
            const unsigned char* a = piece->samples + y * piece->stride;
            const unsigned char* b = whole->samples + (piece->y - whole->y + y) * whole->stride + (piece->x - whole->x) * 4;
            for (int x = 0; x < piece->w; ++x)
                mismatches += std::memcmp(a + x * 4, b + x * 4, 4) != 0;
        }
        return mismatches;
    }

    ScratchFolder m_folder{"text-in-area"};
    std::string m_path;
    fz_document* m_document = nullptr;
    fz_display_list* m_list = nullptr;
};

TEST_F(TextInAreaTest, PiecesOfAPageOfTextHoldTheWholePagesPixels)
{
    fz_context* ctx = ThreadContext();
    // Pieces of odd sizes, so that their edges cut through glyphs at every offset.
    for (const float scale : {1.0f, 1.37f, 2.5f}) {
        const fz_irect page = fz_round_rect(fz_transform_rect(fz_make_rect(0, 0, 400, 600), fz_scale(scale, scale)));
        fz_pixmap* whole = Draw(page, scale, false);
        for (const int size : {37, 128, 301}) {
            int mismatches = 0;
            for (int y = page.y0; y < page.y1; y += size)
                for (int x = page.x0; x < page.x1; x += size) {
                    fz_pixmap* piece = Draw(fz_irect{x, y, std::min(x + size, page.x1), std::min(y + size, page.y1)}, scale, true);
                    mismatches += Mismatches(piece, whole);
                    fz_drop_pixmap(ctx, piece);
                }
            EXPECT_EQ(mismatches, 0) << "scale " << scale << ", pieces of " << size;
        }
        fz_drop_pixmap(ctx, whole);
    }
}

int GlyphCount(const fz_text* text)
{
    int count = 0;
    for (const fz_text_span* span = text->head; span; span = span->next)
        count += span->len;
    return count;
}

TEST_F(TextInAreaTest, KeepsTheGlyphsThatMayReachTheAreaAndOnlyThose)
{
    fz_context* ctx = ThreadContext();
    fz_font* font = fz_new_base14_font(ctx, "Helvetica");
    fz_text* text = fz_new_text(ctx);
    // Two lines of 10-pixel text in device space: letters about y 12-22 and y 212-222.
    fz_show_string(ctx, text, font, fz_make_matrix(10, 0, 0, -10, 0, 20), "First line", 0, 0, FZ_BIDI_LTR, FZ_LANG_UNSET);
    fz_show_string(ctx, text, font, fz_make_matrix(10, 0, 0, -10, 0, 220), "Second", 0, 0, FZ_BIDI_LTR, FZ_LANG_UNSET);
    struct Case {
        fz_irect area;
        int glyphs;  // -1: the text itself
        const char* what;
    };
    const Case cases[] = {
        {{-5, -5, 500, 500}, -1, "around both lines"},
        {{0, 300, 500, 400}, 0, "below both"},
        {{0, 0, 500, 30}, 10, "the first line's band"},
        {{0, 190, 500, 250}, 6, "the second line's band"},
        {{0, 0, 4, 30}, 1, "the first line's first letter"},
    };
    for (const Case& c : cases) {
        const TextInArea inArea(ctx, text, fz_identity, c.area);
        if (c.glyphs < 0)
            EXPECT_EQ(inArea.Text(), text) << c.what;
        else if (c.glyphs == 0)
            EXPECT_EQ(inArea.Text(), nullptr) << c.what;
        else
            EXPECT_EQ(inArea.Text() ? GlyphCount(inArea.Text()) : 0, c.glyphs) << c.what;
    }
    fz_drop_text(ctx, text);
    fz_drop_font(ctx, font);
}

}  // namespace
