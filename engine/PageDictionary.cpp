/*
 * Copies, rewrites and reloads page dictionaries so that a page looks the same whichever parent it
 * hangs under. Copying flattens what the page tree supplies into the dictionary, and writing fills
 * whatever is still lacking with neutral values. Neither touches MuPDF pages already loaded, so
 * ReloadLivePages has to run after a change: it empties the list of open pages, loads the page
 * once and rebinds the live pages to it.
 */
#include "engine/PageDictionary.h"

#include <atomic>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"
#include "engine/PdfObjectCopier.h"

namespace orvend::engine {
namespace {

pdf_obj* const kInheritable[] = {PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(Rotate)};

// Readers show a page without a media box as US Letter.
void PutLetterMediaBox(fz_context* ctx, pdf_obj* pageObj)
{
    pdf_dict_put_rect(ctx, pageObj, PDF_NAME(MediaBox), fz_make_rect(0, 0, 612, 792));
}

}  // namespace

void PinInheritedAttributes(fz_context* ctx, pdf_obj* pageObj)
{
    // The page's own value wins; a key found neither here nor in an ancestor stays absent.
    for (pdf_obj* key : kInheritable) {
        if (pdf_dict_get(ctx, pageObj, key))
            continue;
        if (pdf_obj* inherited = pdf_dict_get_inheritable(ctx, pageObj, key))
            pdf_dict_put(ctx, pageObj, key, inherited);
    }
}

pdf_obj* CopyPageDictionary(fz_context* ctx, pdf_obj* pageObj, PdfObjectCopier& copier)
{
    // Flattening works on this shallow copy, so the source page's dictionary is left unchanged.
    pdf_obj* flat = pdf_copy_dict(ctx, pageObj);  // shallow: values stay shared until copied
    pdf_obj* copy = nullptr;
    fz_var(copy);
    fz_try(ctx)
    {
        for (pdf_obj* key : kInheritable) {
            if (!pdf_dict_get(ctx, flat, key))
                if (pdf_obj* inherited = pdf_dict_get_inheritable(ctx, pageObj, key))
                    pdf_dict_put(ctx, flat, key, inherited);
        }
        // Parent must go before the deep copy, or the copier would meet a reference up into the
        // page tree.
        pdf_dict_del(ctx, flat, PDF_NAME(Parent));
        copy = copier.Copy(flat);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, flat);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return copy;
}

void WritePageDictionary(fz_context* ctx, pdf_obj* pageObj, pdf_obj* dict)
{
    // Runs backwards because a deletion moves later entries, while the indexes still to visit stay
    // valid.
    for (int i = pdf_dict_len(ctx, pageObj) - 1; i >= 0; --i) {
        pdf_obj* key = pdf_dict_get_key(ctx, pageObj, i);
        if (!pdf_name_eq(ctx, key, PDF_NAME(Parent)))
            pdf_dict_del(ctx, pageObj, key);
    }
    for (int i = 0; i < pdf_dict_len(ctx, dict); ++i) {
        pdf_obj* key = pdf_dict_get_key(ctx, dict, i);
        if (!pdf_name_eq(ctx, key, PDF_NAME(Parent)))
            pdf_dict_put(ctx, pageObj, key, pdf_dict_get_val(ctx, dict, i));
    }
    // The new parent's attributes must not show through where the written page had none.
    if (!pdf_dict_get(ctx, pageObj, PDF_NAME(MediaBox)))
        PutLetterMediaBox(ctx, pageObj);
    // With /Rotate 90 on the parent, a page written without the key would turn; an explicit 0 ends
    // the lookup at the page. If no ancestor has the key, none is added.
    if (!pdf_dict_get(ctx, pageObj, PDF_NAME(Rotate)) && pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Rotate)))
        pdf_dict_put_int(ctx, pageObj, PDF_NAME(Rotate), 0);
    // Relies on the media box having been set above, so the crop box hides nothing.
    if (!pdf_dict_get(ctx, pageObj, PDF_NAME(CropBox)) && pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(CropBox)))
        pdf_dict_put(ctx, pageObj, PDF_NAME(CropBox), pdf_dict_get(ctx, pageObj, PDF_NAME(MediaBox)));
    if (!pdf_dict_get(ctx, pageObj, PDF_NAME(Resources)))
        pdf_dict_put_dict(ctx, pageObj, PDF_NAME(Resources), 0);
}

void ForgetOpenPages(fz_context* ctx, pdf_document* doc, int pageNumber)
{
    // link points at whichever pointer leads to the current page, so the list head needs no
    // special case.
    fz_page** link = &doc->super.open;
    while (fz_page* page = *link) {
        pdf_page* pdfPage = reinterpret_cast<pdf_page*>(page);
        if (pageNumber < 0 || pdf_to_num(ctx, pdfPage->obj) == pageNumber) {
            *link = page->next;
            if (page->next)
                page->next->prev = link;
            // A detached page keeps no pointers into the list, so dropping it later cannot disturb
            // the pages still linked.
            page->next = nullptr;
            page->prev = nullptr;
        } else {
            link = &page->next;
        }
    }
}

namespace {
std::atomic<uint64_t> g_reloads{0};
}  // namespace

uint64_t PageReloadCount()
{
    return g_reloads.load();
}

void ReloadLivePages(DocumentImpl* document, int pageNumber, bool contentUnchanged)
{
    pdf_document* doc = document ? document->PdfDocument() : nullptr;
    fz_context* ctx = ThreadContext();
    if (!doc || !ctx)
        return;
    // Must come before the load, which could otherwise return the page already open with its old
    // state.
    ForgetOpenPages(ctx, doc, pageNumber);
    pdf_page* fresh = nullptr;
    pdf_obj* ref = nullptr;
    fz_var(fresh);
    fz_var(ref);
    fz_try(ctx)
    {
        ref = pdf_new_indirect(ctx, doc, pageNumber, 0);
        const int index = pdf_lookup_page_number(ctx, doc, ref);
        if (index >= 0)
            fresh = pdf_load_page(ctx, doc, index);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, ref);
    }
    fz_catch(ctx)
    {
        // A failed load is treated like a page outside the tree: live pages stay on their old
        // MuPDF page.
        fresh = nullptr;
    }
    if (!fresh)
        return;  // not in the page tree: whoever holds it keeps what it had
    // Counts loads, not rebound pages: three live pages on one object add 1.
    ++g_reloads;
    for (PageImpl* page : document->LivePages())
        if (page->GetHandle() == pageNumber)
            page->Rebind(reinterpret_cast<pdf_page*>(fz_keep_page(ctx, &fresh->super)), contentUnchanged);
    // Each rebound page was handed its own reference, so this releases only the one from loading.
    fz_drop_page(ctx, &fresh->super);
}

}  // namespace orvend::engine
