/*
 * Makes small PDF files for the rendering tests and reads or compares the bitmaps drawn from them.
 * WriteTestPdf builds the whole document in memory on the engine's context, so the engine must be
 * loaded first; MuPDF's errors stay inside its try blocks and leave as C++ exceptions. The pixel
 * helpers work on the raw buffers, four bytes to a pixel.
 */
#include "RenderFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "common/TestEnvironment.h"
#include "engine/EngineContext.h"

namespace orvend::test {
namespace {

// The rectangle is in MuPDF's page space, with y down from the top, so the square keeps its
// distance from the top on a page of any height: at 792 points it covers y 712–772 in PDF
// coordinates.
void AddSquareAnnotation(fz_context* ctx, pdf_page* page)
{
    pdf_annot* annot = pdf_create_annot(ctx, page, PDF_ANNOT_SQUARE);
    pdf_set_annot_rect(ctx, annot, fz_make_rect(120, 20, 180, 80));
    const float blue[3] = {0, 0, 1};
    const float yellow[3] = {1, 1, 0};
    pdf_set_annot_color(ctx, annot, 3, blue);
    pdf_set_annot_interior_color(ctx, annot, 3, yellow);
    pdf_set_annot_border(ctx, annot, 4);
    // Builds the annotation's appearance from the properties above, so it has to come after all of
    // them.
    pdf_update_annot(ctx, annot);
    pdf_drop_annot(ctx, annot);
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& prefix) : m_path(MakeScratchDir(prefix))
{
}

ScratchFolder::~ScratchFolder()
{
    // The overload with an error code reports a failed removal there instead of throwing, which a
    // destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string WriteTestPdf(const std::string& path, const std::vector<TestPageSpec>& pages)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    if (!ctx)
        throw std::runtime_error("engine not loaded");
    pdf_document* doc = nullptr;
    fz_font* font = nullptr;
    // fz_try is built on setjmp, so locals assigned inside it could lose their values after an
    // error; fz_var keeps them for the cleanup below.
    fz_var(doc);
    fz_var(font);
    // Needs no fz_var, as it changes only in the catch block, after the jump.
    bool ok = true;
    fz_try(ctx)
    {
        doc = pdf_create_document(ctx);
        font = fz_new_base14_font(ctx, "Helvetica");
        pdf_obj* fontRef = pdf_add_simple_font(ctx, doc, font, PDF_SIMPLE_ENCODING_LATIN);
        for (const TestPageSpec& spec : pages) {
            pdf_obj* resources = pdf_new_dict(ctx, doc, 1);
            // This inner dictionary belongs to resources, so it is not dropped here.
            pdf_obj* fonts = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 1);
            pdf_dict_puts(ctx, fonts, "F1", fontRef);
            fz_buffer* content = fz_new_buffer_from_copied_data(
                ctx, reinterpret_cast<const unsigned char*>(spec.content.data()), spec.content.size());
            pdf_obj* pageObj =
                pdf_add_page(ctx, doc, fz_make_rect(0, 0, spec.width, spec.height), spec.rotate, resources, content);
            fz_drop_buffer(ctx, content);
            pdf_drop_obj(ctx, resources);
            // Position -1 appends, which is why the new page is found at the last index below.
            pdf_insert_page(ctx, doc, -1, pageObj);
            pdf_drop_obj(ctx, pageObj);
            if (spec.squareAnnotation) {
                pdf_page* page = pdf_load_page(ctx, doc, pdf_count_pages(ctx, doc) - 1);
                AddSquareAnnotation(ctx, page);
                fz_drop_page(ctx, &page->super);
            }
        }
        pdf_drop_obj(ctx, fontRef);
        pdf_save_document(ctx, doc, path.c_str(), nullptr);
    }
    fz_always(ctx)
    {
        // Runs after success and failure alike; whatever was not made yet is still null, which the
        // drop calls accept.
        fz_drop_font(ctx, font);
        pdf_drop_document(ctx, doc);
    }
    fz_catch(ctx)
    {
        ok = false;
    }
    // The exception is thrown only once the MuPDF blocks are closed, since leaving fz_try by a C++
    // exception would skip the unwinding of its error stack.
    if (!ok)
        throw std::runtime_error("could not write " + path);
    return path;
}

uint32_t PixelAt(const IPD_DIBitmap& bitmap, int x, int y)
{
    const uint8_t* p = bitmap.GetBuffer() + y * bitmap.GetStride() + x * 4;
    // The bytes lie as B, G, R, A: 0, 0, 255, 255 gives 0xFFFF0000. The cast keeps an alpha of 128
    // or more from shifting into the sign bit of an int.
    return static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

bool SamePixels(const IPD_DIBitmap& a, const IPD_DIBitmap& b)
{
    // Sizes are compared first, so the byte comparison runs only on bitmaps of equal width and
    // height.
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
        std::memcmp(a.GetBuffer(), b.GetBuffer(), static_cast<size_t>(a.GetStride()) * a.GetHeight()) == 0;
}

int MaxChannelDifference(const IPD_DIBitmap& a, const IPD_DIBitmap& b)
{
    // 256 is one more than two bytes can differ by, so a size mismatch fails every tolerance a
    // test may set.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return 256;
    int largest = 0;
    const size_t size = static_cast<size_t>(a.GetStride()) * a.GetHeight();
    for (size_t i = 0; i < size; ++i)
        largest = std::max(largest, std::abs(a.GetBuffer()[i] - b.GetBuffer()[i]));
    return largest;
}

}  // namespace orvend::test
