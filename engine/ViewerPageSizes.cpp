#include "engine/ViewerPageSizes.h"

#include <cmath>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"

namespace orvend::engine {
namespace {

// The inheritable box of the page object; empty when absent or degenerate.
fz_rect InheritedBox(fz_context* ctx, pdf_obj* pageObj, pdf_obj* key)
{
    pdf_obj* value = pdf_dict_get_inheritable(ctx, pageObj, key);
    if (!pdf_is_array(ctx, value))
        return fz_empty_rect;
    const fz_rect box = pdf_to_rect(ctx, value);
    return fz_is_empty_rect(box) ? fz_empty_rect : box;
}

// The same visible box as an engine page reports: the crop box within the media box.
PageGeometry GeometryOf(fz_context* ctx, pdf_obj* pageObj)
{
    PageGeometry geometry;
    fz_rect box = InheritedBox(ctx, pageObj, PDF_NAME(MediaBox));
    if (fz_is_empty_rect(box))
        box = fz_make_rect(0, 0, 612, 792);
    const fz_rect crop = InheritedBox(ctx, pageObj, PDF_NAME(CropBox));
    if (!fz_is_empty_rect(crop)) {
        const fz_rect visible = fz_intersect_rect(box, crop);
        if (!fz_is_empty_rect(visible))
            box = visible;
    }
    geometry.left = box.x0;
    geometry.bottom = box.y0;
    geometry.width = box.x1 - box.x0;
    geometry.height = box.y1 - box.y0;
    const int degrees = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Rotate)));
    const int turns = static_cast<int>(std::lround((degrees % 360) / 90.0));
    geometry.rotation = ((turns % 4) + 4) % 4;
    return geometry;
}

}  // namespace

std::vector<PageGeometry> ViewerPageSizes::Read(IPD_Document* document)
{
    std::vector<PageGeometry> sizes;
    DocumentImpl* impl = DocumentImpl::From(document);
    fz_context* ctx = ThreadContext();
    pdf_document* doc = impl ? impl->PdfDocument() : nullptr;
    if (!ctx || !doc)
        return sizes;
    const int count = document->CountPages();
    sizes.resize(count > 0 ? count : 0);
    // Page by page from the page tree; MuPDF's page map (pdf_load_page_tree) is not used, since
    // in this MuPDF it leaves the page objects it touched behind when the document closes.
    fz_try(ctx)
    {
        for (int i = 0; i < count; ++i) {
            fz_try(ctx) { sizes[i] = GeometryOf(ctx, pdf_lookup_page_obj(ctx, doc, i)); }
            fz_catch(ctx) { sizes[i] = PageGeometry{}; }
        }
    }
    fz_catch(ctx) {}
    return sizes;
}

}  // namespace orvend::engine
