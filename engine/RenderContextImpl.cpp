#include "engine/RenderContextImpl.h"

#include <algorithm>
#include <new>

#include "engine/AnnotDrawing.h"
#include "engine/BoundedWork.h"
#include "engine/DIBitmapImpl.h"
#include "engine/DetachedDrawing.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/MatrixImpl.h"
#include "engine/PageImpl.h"
#include "engine/TidyListDevice.h"

namespace orvend::engine {
namespace {

const char* UsageFor(const PD_RenderOptions& options)
{
    return (options.flags & PD_RENDER_PRINTING) ? "Print" : "View";
}

}  // namespace

PD_RenderOptions OptionsOrDefault(const PD_RenderOptions* options)
{
    return options ? *options : PD_RenderOptions{};
}

void ConvertToGray(IPD_DIBitmap* bitmap, const PixelRect& area)
{
    auto* impl = DIBitmapImpl::From(bitmap);
    for (int y = area.top; y < area.bottom; ++y) {
        uint8_t* p = impl->Row(y) + static_cast<size_t>(area.left) * 4;
        for (int x = area.left; x < area.right; ++x, p += 4) {
            // Rec. 601 luma weights; premultiplied values stay premultiplied under a weighted sum.
            const auto gray = static_cast<uint8_t>((p[2] * 77u + p[1] * 150u + p[0] * 29u + 128u) >> 8);
            p[0] = p[1] = p[2] = gray;
        }
    }
}

void ConvertRgbToGray(uint8_t* rgb, size_t pixels)
{
    for (uint8_t* p = rgb; p < rgb + pixels * 3; p += 3) {
        // The weights of ConvertToGray, on R, G, B in that order.
        const auto gray = static_cast<uint8_t>((p[0] * 77u + p[1] * 150u + p[2] * 29u + 128u) >> 8);
        p[0] = p[1] = p[2] = gray;
    }
}

RenderContextImpl::~RenderContextImpl()
{
    DropItems();
}

void RenderContextImpl::Release()
{
    delete this;
}

void RenderContextImpl::DropItems()
{
    fz_context* ctx = ThreadContext();
    // Without a context (the engine was unloaded first) MuPDF's memory is gone already.
    if (ctx) {
        for (Item& item : m_items) {
            fz_drop_display_list(ctx, item.content);
            fz_drop_page(ctx, item.page);
        }
    }
    m_items.clear();
}

// Room for one more item, made before any MuPDF call so that no C++ exception can cross a fz_try.
bool RenderContextImpl::ReserveItem()
{
    try {
        m_items.reserve(m_items.size() + 1);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// MuPDF runs pages in its own space (y down, the page's rotation applied); the engine's matrices
// start from PDF user space, so each item's matrix is prefixed with the way back.
fz_matrix RenderContextImpl::UserSpaceToFz(fz_context* ctx, fz_page* page)
{
    pdf_page* pdfPage = pdf_page_from_fz_page(ctx, page);
    if (!pdfPage)
        return fz_identity;
    fz_matrix pageCtm;
    pdf_page_transform(ctx, pdfPage, nullptr, &pageCtm);
    return fz_invert_matrix(pageCtm);
}

int RenderContextImpl::AppendPage(IPD_Page* page, const IPD_Matrix* matrix)
{
    PageImpl* impl = PageImpl::From(page);
    fz_context* ctx = ThreadContext();
    if (!impl || !impl->FzPage() || !matrix || !ctx)
        return PD_ERROR;
    if (!ReserveItem())
        return PD_ERROR;
    if (impl->Document()) {
        const auto& group = impl->Document()->PageWork();
        if (std::find(m_workGroups.begin(), m_workGroups.end(), group) == m_workGroups.end())
            m_workGroups.push_back(group);
    }
    int status = PD_OK;
    fz_try(ctx)
    {
        Item item;
        item.ctm = fz_concat(UserSpaceToFz(ctx, impl->FzPage()), ToFzMatrix(matrix));
        item.page = fz_keep_page(ctx, impl->FzPage());
        item.content = fz_keep_display_list(ctx, impl->ContentList());
        m_items.push_back(item);
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    return status;
}

int RenderContextImpl::AppendAnnotation(fz_page* page, int handle, fz_matrix pageToDevice)
{
    fz_context* ctx = ThreadContext();
    if (!page || handle <= 0 || !ctx)
        return PD_ERROR;
    if (!ReserveItem())
        return PD_ERROR;
    // Appearances MuPDF made for display only are gone after any edit; they are made again now,
    // while the caller holds the document.
    if (pdf_page* pdfPage = pdf_page_from_fz_page(ctx, page))
        BringAppearancesUpToDate(ctx, pdfPage);
    int status = PD_OK;
    fz_try(ctx)
    {
        Item item;
        item.ctm = fz_concat(UserSpaceToFz(ctx, page), pageToDevice);
        item.page = fz_keep_page(ctx, page);
        item.annotation = handle;
        m_items.push_back(item);
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    return status;
}

// The device area of an annotation item: its rectangle on the page (anywhere, for one that
// keeps upright on a turned page).
fz_rect RenderContextImpl::AnnotationBounds(fz_context* ctx, const Item& item)
{
    pdf_page* page = pdf_page_from_fz_page(ctx, item.page);
    pdf_obj* annot = nullptr;
    fz_rect bounds = fz_empty_rect;
    fz_var(annot);
    fz_var(bounds);
    fz_try(ctx)
    {
        annot = page ? pdf_new_indirect(ctx, page->doc, item.annotation, 0) : nullptr;
        if (pdf_dict_get_int(ctx, annot, PDF_NAME(F)) & PDF_ANNOT_IS_NO_ROTATE) {
            bounds = fz_infinite_rect;
        } else if (page) {
            fz_matrix pageCtm;
            pdf_page_transform(ctx, page, nullptr, &pageCtm);
            const fz_rect rect = pdf_dict_get_rect(ctx, annot, PDF_NAME(Rect));
            bounds = fz_transform_rect(rect, fz_concat(pageCtm, item.ctm));
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, annot);
    }
    fz_catch(ctx)
    {
        bounds = fz_empty_rect;
    }
    return bounds;
}

fz_irect RenderContextImpl::Bounds(fz_context* ctx) const
{
    fz_rect all = fz_empty_rect;
    for (const Item& item : m_items)
        all = fz_union_rect(all,
                            item.annotation ? AnnotationBounds(ctx, item)
                                            : fz_transform_rect(fz_bound_page(ctx, item.page), item.ctm));
    return fz_round_rect(all);
}

void RenderContextImpl::Run(fz_context* ctx, fz_device* device, fz_rect scissor, const PD_RenderOptions& options,
                            fz_cookie* cookie) const
{
    const char* usage = UsageFor(options);
    for (const Item& item : m_items) {
        if (item.annotation) {
            // Made again if they went since the annotation was appended: a still viewer lets go of
            // them (LocalAppearances), and a progressive render may span its idle moments.
            if (pdf_page* pdfPage = pdf_page_from_fz_page(ctx, item.page)) {
                BringAppearancesUpToDate(ctx, pdfPage);
                RunAnnotation(ctx, pdfPage, item.annotation, device, item.ctm, usage, cookie);
            }
        } else if (item.content && !(options.flags & PD_RENDER_PRINTING)) {
            // The parsed content was recorded for viewing; printing runs the page again for its
            // print-only optional content.
            fz_run_display_list(ctx, item.content, device, item.ctm, scissor, cookie);
        } else if (pdf_page* pdfPage = pdf_page_from_fz_page(ctx, item.page)) {
            pdf_run_page_contents_with_usage(ctx, pdfPage, device, item.ctm, usage, cookie);
        } else {
            fz_run_page_contents(ctx, item.page, device, item.ctm, cookie);
        }
    }
}

int RenderContextImpl::Render(IPD_DIBitmap* bitmap, const PD_RenderOptions* options)
{
    if (!bitmap)
        return PD_ERROR;
    const PD_RenderOptions chosen = OptionsOrDefault(options);
    const int status = Draw(bitmap->GetBuffer(), bitmap->GetWidth(), bitmap->GetHeight(), PixelLayout::Bgra, chosen);
    if (chosen.colorMode == PD_COLOR_GRAY)
        ConvertToGray(bitmap, PixelRect{0, 0, bitmap->GetWidth(), bitmap->GetHeight()});
    return status;
}

int RenderContextImpl::RenderRgb(uint8_t* rgb, int width, int height, const PD_RenderOptions* options)
{
    if (!rgb || width < 1 || height < 1)
        return PD_ERROR;
    const PD_RenderOptions chosen = OptionsOrDefault(options);
    const int status = Draw(rgb, width, height, PixelLayout::Rgb, chosen);
    if (chosen.colorMode == PD_COLOR_GRAY)
        ConvertRgbToGray(rgb, size_t(width) * size_t(height));
    return status;
}

int RenderContextImpl::Draw(uint8_t* pixels, int width, int height, PixelLayout layout, const PD_RenderOptions& chosen)
{
    fz_context* ctx = ThreadContext();
    if (!ctx)
        return PD_ERROR;
    const fz_irect area{0, 0, width, height};
    BoundedWork work(WorkKind::Page, m_workGroups);
    // Recorded here (the document is this thread's), drawn on a thread of its own: an image
    // decode MuPDF cannot interrupt then holds that thread, not the caller past its bound.
    fz_display_list* list = nullptr;
    fz_device* device = nullptr;
    int status = PD_OK;
    fz_var(list);
    fz_var(device);
    fz_try(ctx)
    {
        list = fz_new_display_list(ctx, fz_rect_from_irect(area));
        device = NewTidyListDevice(ctx, list);
        Run(ctx, device, fz_rect_from_irect(area), chosen, work.Cookie());
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    if (status == PD_OK && !work.Stopping()) {
        switch (DrawListDetached(list, pixels, area, work.Cookie(), m_workGroups, layout)) {
        case DetachedOutcome::Drawn: break;
        case DetachedOutcome::OverBound: status = PD_OVER_BOUND; break;
        case DetachedOutcome::Failed: status = PD_ERROR; break;
        case DetachedOutcome::Stopped:
        case DetachedOutcome::LetGo: break;  // the caller's work says why
        }
    }
    fz_drop_display_list(ctx, list);
    if (status != PD_OVER_BOUND)
        status = work.Status(status);
    return status;
}

}  // namespace orvend::engine

IPD_RenderContext* PDSDK_NewRenderContext()
{
    return new (std::nothrow) orvend::engine::RenderContextImpl();
}
