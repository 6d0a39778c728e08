#include "engine/ViewerPageSizes.h"

#include <cmath>
#include <unordered_set>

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

constexpr int kMaxTreeDepth = 64;

// The page objects in page order, walking the page tree once (a look-up per page would walk it
// again for every page). A Pages node met twice is skipped, so a tree that loops cannot run away.
void CollectPageObjects(fz_context* ctx, pdf_obj* node, int depth, std::unordered_set<int>& seen,
                        std::vector<pdf_obj*>& pages, size_t limit)
{
    if (!node || pages.size() >= limit || depth > kMaxTreeDepth)
        return;
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    if (!pdf_is_array(ctx, kids)) {
        pages.push_back(node);
        return;
    }
    const int number = pdf_to_num(ctx, node);
    if (number > 0 && !seen.insert(number).second)
        return;
    const int count = pdf_array_len(ctx, kids);
    for (int i = 0; i < count && pages.size() < limit; ++i)
        CollectPageObjects(ctx, pdf_array_get(ctx, kids, i), depth + 1, seen, pages, limit);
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
    // One walk of the page tree. MuPDF's page map (pdf_load_page_tree) is not used: in this
    // MuPDF it leaves the page objects it touched behind when the document closes.
    std::vector<pdf_obj*> pages;
    fz_try(ctx)
    {
        std::unordered_set<int> seen;
        pages.reserve(sizes.size());
        CollectPageObjects(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages"), 0, seen, pages,
                           sizes.size());
    }
    fz_catch(ctx) { pages.clear(); }
    // A tree whose leaves disagree with its page count is read the way MuPDF counts pages.
    const bool walked = pages.size() == sizes.size();
    for (size_t i = 0; i < sizes.size(); ++i) {
        fz_try(ctx)
        {
            pdf_obj* page = walked ? pages[i] : pdf_lookup_page_obj(ctx, doc, static_cast<int>(i));
            sizes[i] = GeometryOf(ctx, page);
        }
        fz_catch(ctx) { sizes[i] = PageGeometry{}; }
    }
    return sizes;
}

}  // namespace orvend::engine
