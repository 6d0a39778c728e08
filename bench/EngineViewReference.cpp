/*
 * Times a drawing of one page made directly on MuPDF, in parallel horizontal bands. The calling
 * thread parses the page, works out the matrix and records a display list; worker threads then
 * replay that one list, each into its own rows of a shared bitmap. The list, bitmap, page and
 * document must outlive the workers, so they are joined before anything is released.
 */
#include "bench/EngineViewReference.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/DIBitmapImpl.h"
#include "engine/EngineContext.h"
#include "engine/PDSDK.h"
#include "engine/PageImpl.h"
#include "engine/ViewerRenderWorkers.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int EngineViewReferenceThreads()
{
    return orvend::engine::ViewerRenderWorkers::DefaultThreadCount();
}

double EngineViewReferenceMs(const char* path, int page, const PixelRect& pageRect, int width, int height)
{
    IPD_Document* document = PDSDK_NewDocument();
    if (document->Load(path, 0) != 0) {
        PDSDK_ReleaseDocument(document);
        return 0;
    }
    IPD_Page* enginePage = document->GetPage(page);
    auto* bitmap = orvend::engine::DIBitmapImpl::CreateForOverwrite(PD_BITMAP_RGB32, width, height);
    const int left = std::max(0, pageRect.left), right = std::min(width, pageRect.right);
    const int top = std::max(0, pageRect.top), bottom = std::min(height, pageRect.bottom);
    const int threads = orvend::engine::ViewerRenderWorkers::DefaultThreadCount();

    // Loading the document, fetching the page and allocating the bitmap stay outside the measured
    // time.
    const auto start = Clock::now();
    auto* impl = orvend::engine::PageImpl::From(enginePage);
    enginePage->Parse();
    fz_context* ctx = orvend::engine::ThreadContext();
    fz_matrix userToFz = fz_identity;
    pdf_page_transform(ctx, pdf_page_from_fz_page(ctx, impl->FzPage()), nullptr, &userToFz);
    // fz_concat applies its first matrix first: list coordinates go back to PDF user space, then
    // on to the page's place in the window.
    const fz_matrix pageToView =
        fz_concat(fz_invert_matrix(userToFz),
                  impl->DisplayMatrix(pageRect.left, pageRect.top, pageRect.Width(), pageRect.Height(), 0));
    fz_display_list* list = impl->ContentList();
    std::vector<std::thread> workers;
    for (int i = 0; i < threads && bottom > top; ++i) {
        // Multiplying before dividing makes the bands meet without gaps and end exactly at bottom:
        // 718 rows from 0 on 4 threads split at 179, 359 and 538.
        const int bandTop = top + (bottom - top) * i / threads, bandBottom = top + (bottom - top) * (i + 1) / threads;
        workers.emplace_back([=] {
            // A MuPDF context must not be used by two threads at once, so each worker takes its
            // own.
            fz_context* own = orvend::engine::ThreadContext();
            const fz_irect band{left, bandTop, right, bandBottom};
            fz_pixmap* pixmap = nullptr;
            fz_device* device = nullptr;
            fz_try(own)
            {
                // The pixmap draws straight into the bitmap's memory, starting left * 4 bytes into
                // the band's first row; dropping it later does not free those pixels.
                pixmap = fz_new_pixmap_with_bbox_and_data(own, fz_device_bgr(own), band, nullptr, 1,
                                                          bitmap->Row(bandTop) + size_t(left) * 4);
                // Rows lie a full bitmap row apart, even when the band is narrower than the
                // window.
                pixmap->stride = bitmap->GetStride();
                fz_clear_pixmap_with_value(own, pixmap, 255);
                device = fz_new_draw_device(own, fz_identity, pixmap);
                fz_run_display_list(own, list, device, pageToView, fz_rect_from_irect(band), nullptr);
                fz_close_device(own, device);
            }
            fz_always(own)
            {
                fz_drop_device(own, device);
                fz_drop_pixmap(own, pixmap);
            }
            // An error ends only this band; the others carry on and the time is still returned.
            fz_catch(own)
            {
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    const double ms = MsSince(start);
    bitmap->Release();
    enginePage->Release();
    PDSDK_ReleaseDocument(document);
    return ms;
}

void ForgetEngineDrawingCaches()
{
    fz_purge_glyph_cache(orvend::engine::ThreadContext());
    fz_empty_store(orvend::engine::ThreadContext());
}
