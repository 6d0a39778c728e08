// A page in a transparency group in RGB (as word processors write every page), drawn into the
// engine's B, G, R, A pixels, holds MuPDF's own drawing byte for byte: with separable blend modes,
// transparency and a nested group, where the group is drawn in the pixels' order, and with a
// non-separable mode, where it is not. Drawn into R, G, B without alpha (the view's pieces, page
// pictures), it holds MuPDF's own drawing into such pixels, as `mutool draw` makes it.
#include "engine/DetachedDrawing.h"
#include "engine/EngineContext.h"
#include "engine/PDSDK.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using orvend::engine::DetachedOutcome;
using orvend::engine::DrawListDetached;
using orvend::engine::PixelLayout;
using orvend::engine::ThreadContext;

namespace {

const char kSeparable[] =
    "q 1 0 0 rg 20 20 120 120 re f Q "
    "q /Half gs 0 0 1 rg 80 80 120 120 re f Q "
    "q /Mul gs 0 0.8 0.2 rg 50 120 100 60 re f Q "
    "q /Scr gs 0.9 0.6 0.1 rg 120 40 60 150 re f Q "
    "q /Half gs BT /F1 24 Tf 30 60 Td (Grouped text) Tj ET Q "
    "q /Mul gs 1 0 0 1 100 100 cm /Fm Do Q";
// The same with colours blended by luminosity and hue: MuPDF computes these on R, G, B bytes.
const std::string kNonSeparable = std::string(kSeparable) +
    " q /Lum gs 0.3 0.9 0.4 rg 60 60 120 80 re f Q q /Hue gs 0.9 0.1 0.7 rg 30 150 150 40 re f Q";

pdf_obj* GraphicsState(fz_context* ctx, pdf_document* doc, const char* blend, float alpha)
{
    pdf_obj* state = pdf_new_dict(ctx, doc, 3);
    pdf_dict_put_name(ctx, state, PDF_NAME(BM), blend);
    pdf_dict_put_real(ctx, state, PDF_NAME(ca), alpha);
    pdf_dict_put_real(ctx, state, PDF_NAME(CA), alpha);
    return state;
}

pdf_obj* RgbGroup(fz_context* ctx, pdf_document* doc, bool isolated)
{
    pdf_obj* group = pdf_new_dict(ctx, doc, 3);
    pdf_dict_put(ctx, group, PDF_NAME(S), PDF_NAME(Transparency));
    pdf_dict_put(ctx, group, PDF_NAME(CS), PDF_NAME(DeviceRGB));
    pdf_dict_put_bool(ctx, group, PDF_NAME(I), isolated);
    return group;
}

// A 240 x 240 page with the content, the page in an isolated RGB group; /Fm is a form of its
// own non-isolated RGB group.
void AddGroupedPage(fz_context* ctx, pdf_document* doc, const std::string& content)
{
    pdf_obj* resources = pdf_new_dict(ctx, doc, 3);
    pdf_obj* states = pdf_dict_put_dict(ctx, resources, PDF_NAME(ExtGState), 4);
    pdf_dict_puts_drop(ctx, states, "Half", GraphicsState(ctx, doc, "Normal", 0.5f));
    pdf_dict_puts_drop(ctx, states, "Mul", GraphicsState(ctx, doc, "Multiply", 0.8f));
    pdf_dict_puts_drop(ctx, states, "Scr", GraphicsState(ctx, doc, "Screen", 0.9f));
    pdf_dict_puts_drop(ctx, states, "Lum", GraphicsState(ctx, doc, "Luminosity", 0.9f));
    pdf_dict_puts_drop(ctx, states, "Hue", GraphicsState(ctx, doc, "Hue", 1.0f));
    fz_font* font = fz_new_base14_font(ctx, "Helvetica");
    pdf_obj* fonts = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 1);
    pdf_dict_puts_drop(ctx, fonts, "F1", pdf_add_simple_font(ctx, doc, font, PDF_SIMPLE_ENCODING_LATIN));
    fz_drop_font(ctx, font);

    pdf_obj* formResources = pdf_new_dict(ctx, doc, 1);
    pdf_obj* formStates = pdf_dict_put_dict(ctx, formResources, PDF_NAME(ExtGState), 1);
    pdf_dict_puts_drop(ctx, formStates, "Half", GraphicsState(ctx, doc, "Normal", 0.5f));
    const char formText[] = "0.2 0.3 0.9 rg 0 0 60 60 re f /Half gs 1 0.5 0 rg 30 30 60 60 re f";
    fz_buffer* formContent =
        fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(formText), std::strlen(formText));
    pdf_obj* form = pdf_new_xobject(ctx, doc, fz_make_rect(0, 0, 100, 100), fz_identity, formResources, formContent);
    pdf_dict_put_drop(ctx, form, PDF_NAME(Group), RgbGroup(ctx, doc, false));
    pdf_obj* forms = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
    pdf_dict_puts_drop(ctx, forms, "Fm", form);
    fz_drop_buffer(ctx, formContent);
    pdf_drop_obj(ctx, formResources);

    fz_buffer* contents = fz_new_buffer_from_copied_data(
        ctx, reinterpret_cast<const unsigned char*>(content.data()), content.size());
    pdf_obj* page = pdf_add_page(ctx, doc, fz_make_rect(0, 0, 240, 240), 0, resources, contents);
    pdf_dict_put_drop(ctx, page, PDF_NAME(Group), RgbGroup(ctx, doc, true));
    pdf_insert_page(ctx, doc, -1, page);
    pdf_drop_obj(ctx, page);
    fz_drop_buffer(ctx, contents);
    pdf_drop_obj(ctx, resources);
}

class RgbGroupsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(PDF_LoadSDK(nullptr), 0); }

    void SetUp() override
    {
        fz_context* ctx = ThreadContext();
        m_document = pdf_create_document(ctx);
        AddGroupedPage(ctx, m_document, kSeparable);
        AddGroupedPage(ctx, m_document, kNonSeparable);
    }

    void TearDown() override { pdf_drop_document(ThreadContext(), m_document); }

    fz_display_list* ListOf(int pageNumber)
    {
        fz_context* ctx = ThreadContext();
        fz_page* page = fz_load_page(ctx, &m_document->super, pageNumber);
        fz_display_list* list = fz_new_display_list_from_page(ctx, page);
        fz_drop_page(ctx, page);
        return list;
    }

    // The list drawn at the scale over white in the layout, as the engine draws a page, or by
    // MuPDF's own device into pixels of that layout.
    static std::vector<unsigned char> Draw(fz_display_list* list, float scale, PixelLayout layout, bool engine)
    {
        fz_context* ctx = ThreadContext();
        const bool rgb = layout == PixelLayout::Rgb;
        const fz_irect area = fz_round_rect(fz_transform_rect(fz_bound_display_list(ctx, list), fz_scale(scale, scale)));
        std::vector<unsigned char> pixels(static_cast<size_t>(area.x1 - area.x0) * (area.y1 - area.y0) * (rgb ? 3 : 4), 255);
        fz_display_list* scaled = fz_new_display_list(ctx, fz_transform_rect(fz_bound_display_list(ctx, list), fz_scale(scale, scale)));
        fz_device* recorder = fz_new_list_device(ctx, scaled);
        fz_run_display_list(ctx, list, recorder, fz_scale(scale, scale), fz_infinite_rect, nullptr);
        fz_close_device(ctx, recorder);
        fz_drop_device(ctx, recorder);
        if (engine) {
            EXPECT_EQ(DrawListDetached(scaled, pixels.data(), area, nullptr, {}, layout), DetachedOutcome::Drawn);
        } else {
            fz_colorspace* space = rgb ? fz_device_rgb(ctx) : fz_device_bgr(ctx);
            fz_pixmap* pixmap = fz_new_pixmap_with_bbox_and_data(ctx, space, area, nullptr, rgb ? 0 : 1, pixels.data());
            fz_device* device = fz_new_draw_device(ctx, fz_identity, pixmap);
            fz_run_display_list(ctx, scaled, device, fz_identity, fz_rect_from_irect(area), nullptr);
            fz_close_device(ctx, device);
            fz_drop_device(ctx, device);
            fz_drop_pixmap(ctx, pixmap);
        }
        fz_drop_display_list(ctx, scaled);
        return pixels;
    }

    pdf_document* m_document = nullptr;
};

TEST_F(RgbGroupsTest, GroupedPagesHoldMuPdfsOwnPixels)
{
    fz_context* ctx = ThreadContext();
    for (const PixelLayout layout : {PixelLayout::Bgra, PixelLayout::Rgb}) {
        SCOPED_TRACE(layout == PixelLayout::Rgb ? "R, G, B" : "B, G, R, A");
        for (const int pageNumber : {0, 1}) {
            fz_display_list* list = ListOf(pageNumber);
            for (const float scale : {1.0f, 96.0f / 72.0f, 2.7f}) {
                const std::vector<unsigned char> engine = Draw(list, scale, layout, true);
                const std::vector<unsigned char> mupdf = Draw(list, scale, layout, false);
                ASSERT_EQ(engine.size(), mupdf.size());
                size_t differing = 0;
                for (size_t i = 0; i < engine.size(); ++i)
                    differing += engine[i] != mupdf[i];
                EXPECT_EQ(differing, 0u) << "page " << pageNumber + 1 << " at scale " << scale;
                // Not white: the page was drawn.
                EXPECT_NE(std::count(engine.begin(), engine.end(), 255), static_cast<long>(engine.size()));
            }
            fz_drop_display_list(ctx, list);
        }
    }
}

}  // namespace
