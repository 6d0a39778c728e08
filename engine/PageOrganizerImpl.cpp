#include "engine/PageOrganizerImpl.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/IPD_SheetWriter.h"
#include "engine/PageDictionary.h"
#include "engine/PageForms.h"
#include "engine/design/PageStamps.h"
#include "engine/PdfObjectCopier.h"

namespace orvend::engine {
namespace {

bool AllIndexesValid(const int* pages, int count, int pageCount)
{
    if (!pages || count <= 0)
        return false;
    return std::all_of(pages, pages + count, [&](int p) { return p >= 0 && p < pageCount; });
}

// What references to pages, the page tree and form fields become in a copy: the same object
// when copying within one document, null in another document (its pages are not there).
PdfObjectCopier::OutsideRule OutsideRuleFor(fz_context* ctx, pdf_document* source, pdf_document* target)
{
    if (source != target)
        return [](int) -> pdf_obj* { return nullptr; };
    return [ctx, target](int number) { return pdf_new_indirect(ctx, target, number, 0); };
}

// Copies page dictionaries of one document into another (or the same one). Objects shared by
// the copied pages (fonts, images) are copied once; a page listed twice gets its own annotations.
class PageCopies {
public:
    PageCopies(fz_context* ctx, pdf_document* source, pdf_document* target)
        : m_ctx(ctx), m_source(source), m_target(target)
    {
        m_copier = NewCopier();
    }

    // A new dictionary in the target, for the page object receiving (whose reference the copied
    // annotations get as their /P). Returns a new reference.
    pdf_obj* CopyPage(int sourceIndex, pdf_obj* receiving)
    {
        pdf_obj* pageObj = pdf_lookup_page_obj(m_ctx, m_source, sourceIndex);
        const int number = pdf_to_num(m_ctx, pageObj);
        PdfObjectCopier* copier = m_copier.get();
        if (!m_seen.insert(number).second) {
            m_extraCopiers.push_back(NewCopier());
            copier = m_extraCopiers.back().get();
        }
        copier->MapObject(number, receiving);
        return CopyPageDictionary(m_ctx, pageObj, *copier);
    }

private:
    std::unique_ptr<PdfObjectCopier> NewCopier()
    {
        return std::make_unique<PdfObjectCopier>(m_ctx, m_source, m_target, OutsideRuleFor(m_ctx, m_source, m_target));
    }

    fz_context* m_ctx;
    pdf_document* m_source;
    pdf_document* m_target;
    std::unique_ptr<PdfObjectCopier> m_copier;
    std::vector<std::unique_ptr<PdfObjectCopier>> m_extraCopiers;
    std::set<int> m_seen;
};

// The page's visible box as it shows (turned, y down from its top left corner) and the matrix
// from the page's own space into that view.
fz_rect ShownBox(fz_context* ctx, pdf_page* page, fz_matrix* toShown)
{
    fz_rect box;
    pdf_page_transform(ctx, page, &box, toShown);
    return fz_transform_rect(box, *toShown);
}

// The matrix from the space of page from into the space of page onto that lays from's visible box
// as it shows over onto's as it shows.
fz_matrix ShownOver(fz_context* ctx, pdf_page* from, pdf_page* onto)
{
    fz_matrix fromShown, ontoShown;
    const fz_rect a = ShownBox(ctx, from, &fromShown);
    const fz_rect b = ShownBox(ctx, onto, &ontoShown);
    if (fz_is_empty_rect(a) || fz_is_empty_rect(b))
        fz_throw(ctx, FZ_ERROR_GENERIC, "a page without a visible box");
    fz_matrix m = fz_concat(fromShown, fz_translate(-a.x0, -a.y0));
    m = fz_concat(m, fz_scale((b.x1 - b.x0) / (a.x1 - a.x0), (b.y1 - b.y0) / (a.y1 - a.y0)));
    m = fz_concat(m, fz_translate(b.x0, b.y0));
    return fz_concat(m, fz_invert_matrix(ontoShown));
}

pdf_document* PdfOf(IPD_Document* document)
{
    DocumentImpl* impl = DocumentImpl::From(document);
    return impl ? impl->PdfDocument() : nullptr;
}

}  // namespace

void PageOrganizerImpl::Release()
{
    delete this;
}

pdf_document* PageOrganizerImpl::Doc() const
{
    return m_document ? m_document->PdfDocument() : nullptr;
}

int PageOrganizerImpl::MovePages(int position, const int* pages, int count)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = Doc();
    if (!ctx || !doc)
        return PD_ERROR;
    int status = PD_OK;
    const std::set<int> moved(pages, pages ? pages + std::max(count, 0) : pages);
    std::vector<pdf_obj*> objects;
    objects.reserve(moved.size());
    fz_try(ctx)
    {
        const int pageCount = pdf_count_pages(ctx, doc);
        if (!AllIndexesValid(pages, count, pageCount) || static_cast<int>(moved.size()) != count || position < 0 ||
            position > pageCount) {
            status = PD_ERROR;
        } else {
            for (int i = 0; i < count; ++i)
                objects.push_back(pdf_lookup_page_obj(ctx, doc, pages[i]));
            int anchor = position;
            while (anchor < pageCount && moved.count(anchor))
                ++anchor;
            pdf_obj* anchorObj = anchor < pageCount ? pdf_lookup_page_obj(ctx, doc, anchor) : nullptr;
            // Holding the objects: deleting a page from the tree may drop the tree's reference.
            for (pdf_obj* obj : objects) {
                pdf_keep_obj(ctx, obj);
                PinInheritedAttributes(ctx, obj);
            }
            if (anchorObj)
                pdf_keep_obj(ctx, anchorObj);
            for (auto it = moved.rbegin(); it != moved.rend(); ++it)
                pdf_delete_page(ctx, doc, *it);
            int at = anchorObj ? pdf_lookup_page_number(ctx, doc, anchorObj) : pdf_count_pages(ctx, doc);
            for (pdf_obj* obj : objects)
                pdf_insert_page(ctx, doc, at++, obj);
            for (pdf_obj* obj : objects)
                pdf_drop_obj(ctx, obj);
            pdf_drop_obj(ctx, anchorObj);
        }
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    ForgetOpenPages(ctx, doc, -1);
    return status;
}

int PageOrganizerImpl::CopyPagesInto(pdf_document* source, const int* pages, int count, pdf_document* target,
                                     int position)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !source || !target)
        return PD_ERROR;
    int status = PD_OK;
    std::vector<pdf_obj*> created;
    // C++ objects live outside fz_try: a MuPDF error unwinds with longjmp, past destructors.
    created.reserve(static_cast<size_t>(std::max(count, 0)));
    PageCopies copies(ctx, source, target);
    fz_var(position);
    fz_try(ctx)
    {
        const int targetCount = pdf_count_pages(ctx, target);
        if (position < 0)
            position = targetCount;
        if (!AllIndexesValid(pages, count, pdf_count_pages(ctx, source)) || position > targetCount) {
            status = PD_ERROR;
        } else {
            for (int i = 0; i < count; ++i) {
                pdf_obj* ref = pdf_new_indirect(ctx, target, pdf_create_object(ctx, target), 0);
                created.push_back(ref);
                pdf_obj* dict = copies.CopyPage(pages[i], ref);
                pdf_update_object(ctx, target, pdf_to_num(ctx, ref), dict);
                pdf_drop_obj(ctx, dict);
            }
            // Only once every copy succeeded does the page tree change.
            for (int i = 0; i < count; ++i)
                pdf_insert_page(ctx, target, position + i, created[i]);
        }
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    for (pdf_obj* ref : created)
        pdf_drop_obj(ctx, ref);
    ForgetOpenPages(ctx, target, -1);
    return status;
}

int PageOrganizerImpl::InsertPages(int position, IPD_Document* source, const int* pages, int count)
{
    if (position < 0)
        return PD_ERROR;
    return CopyPagesInto(PdfOf(source), pages, count, Doc(), position);
}

int PageOrganizerImpl::ExtractPages(const int* pages, int count, IPD_Document* target)
{
    return CopyPagesInto(Doc(), pages, count, PdfOf(target), -1);
}

int PageOrganizerImpl::DeletePages(int first, int count)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = Doc();
    if (!ctx || !doc)
        return PD_ERROR;
    int status = PD_OK;
    fz_try(ctx)
    {
        const int pageCount = pdf_count_pages(ctx, doc);
        if (first < 0 || count <= 0 || count > pageCount - first)
            status = PD_ERROR;
        else
            pdf_delete_page_range(ctx, doc, first, first + count);
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    ForgetOpenPages(ctx, doc, -1);
    return status;
}

int PageOrganizerImpl::ReplacePages(int position, int count, IPD_Document* source, const int* pages, int sourceCount)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = Doc();
    pdf_document* src = PdfOf(source);
    if (!ctx || !doc || !src || count != sourceCount)
        return PD_ERROR;
    int status = PD_OK;
    std::vector<pdf_obj*> dicts;
    std::vector<int> handles;
    dicts.reserve(static_cast<size_t>(count));
    handles.reserve(static_cast<size_t>(count));
    PageCopies copies(ctx, src, doc);
    fz_try(ctx)
    {
        const int pageCount = pdf_count_pages(ctx, doc);
        if (!AllIndexesValid(pages, count, pdf_count_pages(ctx, src)) || position < 0 || count > pageCount - position) {
            status = PD_ERROR;
        } else {
            for (int i = 0; i < count; ++i) {
                pdf_obj* target = pdf_lookup_page_obj(ctx, doc, position + i);
                handles.push_back(pdf_to_num(ctx, target));
                dicts.push_back(copies.CopyPage(pages[i], target));
            }
            for (int i = 0; i < count; ++i)
                WritePageDictionary(ctx, pdf_lookup_page_obj(ctx, doc, position + i), dicts[i]);
        }
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    for (pdf_obj* dict : dicts)
        pdf_drop_obj(ctx, dict);
    for (int handle : handles)
        ReloadLivePages(m_document, handle);
    return status;
}

int PageOrganizerImpl::SetPageRotation(int page, int rotation)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = Doc();
    if (!ctx || !doc)
        return PD_ERROR;
    int handle = 0;
    fz_try(ctx)
    {
        if (page >= 0 && page < pdf_count_pages(ctx, doc)) {
            pdf_obj* pageObj = pdf_lookup_page_obj(ctx, doc, page);
            pdf_dict_put_int(ctx, pageObj, PDF_NAME(Rotate), ((rotation % 4) + 4) % 4 * 90);
            handle = pdf_to_num(ctx, pageObj);
        }
    }
    fz_catch(ctx)
    {
        handle = 0;
    }
    if (handle == 0)
        return PD_ERROR;
    ReloadLivePages(m_document, handle);  // parsed content depends on the rotation
    return PD_OK;
}

int PageOrganizerImpl::SetCropBox(int page, const FloatRect& box)
{
    return SetBox(page, PDF_NAME(CropBox), box);
}

int PageOrganizerImpl::SetPageBox9(int page, const FloatRect& box)
{
    return SetBox(page, PDF_NAME(MediaBox), box);
}

int PageOrganizerImpl::SetBox(int page, pdf_obj* key, const FloatRect& box)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = Doc();
    const bool sound = std::isfinite(box.left) && std::isfinite(box.bottom) && std::isfinite(box.right) &&
        std::isfinite(box.top) && box.left < box.right && box.bottom < box.top;
    if (!ctx || !doc || !sound)
        return PD_ERROR;
    int handle = 0;
    fz_try(ctx)
    {
        if (page >= 0 && page < pdf_count_pages(ctx, doc)) {
            pdf_obj* pageObj = pdf_lookup_page_obj(ctx, doc, page);
            pdf_dict_put_rect(ctx, pageObj, key, fz_make_rect(box.left, box.bottom, box.right, box.top));
            handle = pdf_to_num(ctx, pageObj);
        }
    }
    fz_catch(ctx)
    {
        handle = 0;
    }
    if (handle == 0)
        return PD_ERROR;
    ReloadLivePages(m_document, handle);
    return PD_OK;
}


int PageOrganizerImpl::OverlayPage(int page, IPD_Document* source, int sourcePage)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = Doc();
    pdf_document* src = PdfOf(source);
    if (!ctx || !doc || !src || src == doc)
        return PD_ERROR;
    int status = PD_OK, handle = 0;
    pdf_page* onto = nullptr;
    pdf_page* from = nullptr;
    PageForms forms(doc);
    fz_var(onto);
    fz_var(from);
    fz_try(ctx)
    {
        if (page < 0 || page >= pdf_count_pages(ctx, doc) || sourcePage < 0 || sourcePage >= pdf_count_pages(ctx, src))
            fz_throw(ctx, FZ_ERROR_GENERIC, "no such page");
        onto = pdf_load_page(ctx, doc, page);
        from = pdf_load_page(ctx, src, sourcePage);
        pdf_obj* form = forms.FormOf(ctx, from, PD_PRINT_DOCUMENT);
        design::AddFormOverContent(ctx, doc, onto->obj, form, ShownOver(ctx, from, onto));
        handle = pdf_to_num(ctx, onto->obj);
    }
    fz_always(ctx)
    {
        fz_drop_page(ctx, from ? &from->super : nullptr);
        fz_drop_page(ctx, onto ? &onto->super : nullptr);
        forms.Drop(ctx);
    }
    fz_catch(ctx)
    {
        status = PD_ERROR;
    }
    if (handle)
        ReloadLivePages(m_document, handle);
    return status;
}

}  // namespace orvend::engine
