#include "engine/FlatPageTree.h"

namespace orvend::engine {
namespace {

// A kid MuPDF's walk descends into rather than takes as a page: typed Pages, or untyped with
// kids of its own and no media box.
bool IsPagesNode(fz_context* ctx, pdf_obj* kid)
{
    pdf_obj* type = pdf_dict_get(ctx, kid, PDF_NAME(Type));
    if (type)
        return pdf_name_eq(ctx, type, PDF_NAME(Pages));
    return pdf_dict_get(ctx, kid, PDF_NAME(Kids)) && !pdf_dict_get(ctx, kid, PDF_NAME(MediaBox));
}

}  // namespace

void FlatPageTree::Forget()
{
    m_doc = nullptr;
    m_kids = nullptr;
    m_pages.clear();
    m_pagesNodeAt = -1;
    m_map.clear();
}

void FlatPageTree::StartOver(pdf_document* doc, pdf_obj* kids, int count)
{
    Forget();
    m_doc = doc;
    m_kids = kids;
    m_map.assign(static_cast<size_t>(count), 0);
}

void FlatPageTree::KeepAgreeingPages(fz_context* ctx, pdf_obj* kids)
{
    size_t agreeing = 0;
    while (agreeing < m_pages.size() && pdf_to_num(ctx, pdf_array_get(ctx, kids, static_cast<int>(agreeing))) == m_pages[agreeing])
        ++agreeing;
    m_pages.resize(agreeing);
    m_pagesNodeAt = -1;
    m_kids = kids;
}

pdf_obj* FlatPageTree::KnownPage(fz_context* ctx, pdf_document* doc, int index)
{
    pdf_obj* top = pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(Pages));
    pdf_obj* kids = pdf_dict_get(ctx, top, PDF_NAME(Kids));
    const int count = pdf_array_len(ctx, kids);
    if (doc != m_doc || static_cast<size_t>(count) != m_map.size())
        StartOver(doc, kids, count);  // pages inserted or deleted: read the kids again
    else if (kids != m_kids)
        KeepAgreeingPages(ctx, kids);  // the tree was parsed again, or replaced
    if (index < 0 || index >= count)
        return nullptr;
    const size_t at = static_cast<size_t>(index);
    if (at < m_pages.size() && pdf_to_num(ctx, pdf_array_get(ctx, kids, index)) != m_pages[at])
        KeepAgreeingPages(ctx, kids);  // pages moved
    if (m_pagesNodeAt >= 0 && index >= m_pagesNodeAt)
        return nullptr;
    // The kids up to this one are read once, as MuPDF's walk would read them for this page.
    while (m_pages.size() <= at) {
        pdf_obj* kid = pdf_array_get(ctx, kids, static_cast<int>(m_pages.size()));
        if (!pdf_is_indirect(ctx, kid) || !pdf_is_dict(ctx, kid) || IsPagesNode(ctx, kid)) {
            m_pagesNodeAt = static_cast<int>(m_pages.size());
            return nullptr;
        }
        m_pages.push_back(pdf_to_num(ctx, kid));
    }
    return pdf_array_get(ctx, kids, index);
}

bool FlatPageTree::IsOpen(fz_context* ctx, pdf_document* doc, int index)
{
    bool open = false;
    fz_lock(ctx, FZ_LOCK_ALLOC);
    for (fz_page* page = doc->super.open; page && !open; page = page->next)
        open = page->chapter == 0 && page->number == index;
    fz_unlock(ctx, FZ_LOCK_ALLOC);
    return open;
}

pdf_page* FlatPageTree::LoadPage(fz_context* ctx, pdf_document* doc, int index)
{
    // A page still open is handed out again without a look-up; a map of MuPDF's own, or a file
    // still arriving, takes MuPDF's way.
    pdf_obj* kid = doc->fwd_page_map || doc->file_reading_linearly ? nullptr : KnownPage(ctx, doc, index);
    if (!kid || IsOpen(ctx, doc, index))
        return pdf_load_page(ctx, doc, index);

    // The loader looks the page up in the map. Every other entry is 0, so no other page is looked
    // up through it (a link to a page by number then fails to load; the page's links are not
    // kept). A look-up through the map gives the page's dictionary where the walk gives the
    // reference to it, and hands out a reference to the dictionary that the loader never gives
    // back: the page gets the reference, as from the walk, and the dictionary's count is restored.
    const int number = pdf_to_num(ctx, kid);
    pdf_obj* reference = pdf_keep_obj(ctx, kid);
    pdf_obj* object = nullptr;
    pdf_page* page = nullptr;
    int before = 0;
    fz_var(object);
    fz_var(page);
    fz_try(ctx)
    {
        object = pdf_load_object(ctx, doc, number);
        before = pdf_obj_refs(ctx, object);
        m_map[static_cast<size_t>(index)] = number;
        doc->fwd_page_map = m_map.data();
        doc->map_page_count = static_cast<int>(m_map.size());
        page = pdf_load_page(ctx, doc, index);
    }
    fz_always(ctx)
    {
        doc->fwd_page_map = nullptr;
        doc->map_page_count = 0;
        m_map[static_cast<size_t>(index)] = 0;
        if (page && page->obj == object) {
            page->obj = reference;
            reference = nullptr;
            pdf_drop_obj(ctx, object);
        }
        for (int extra = object ? pdf_obj_refs(ctx, object) - before : 0; extra > 0; --extra)
            pdf_drop_obj(ctx, object);
        pdf_drop_obj(ctx, object);
        pdf_drop_obj(ctx, reference);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return page;
}

}  // namespace orvend::engine
