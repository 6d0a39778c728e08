#include "engine/LocalAppearances.h"

namespace orvend::engine {
namespace {

// Whether the annotation's dictionary is written directly into its page's /Annots. An annotation
// names its dictionary by object number, which resolves to the file's own table once the local one
// has gone: to the dictionary as the file has it, without the appearance made for it, which is made
// anew before the page is drawn again. A dictionary written directly is held by the annotation
// itself, and one changed for its appearance would go on naming objects of the table dropped.
bool IsDirect(fz_context* ctx, pdf_annot* annot)
{
    return !pdf_is_indirect(ctx, pdf_annot_obj(ctx, annot));
}

bool PageUsesLocalTable(fz_context* ctx, pdf_document* doc, pdf_page* page)
{
    if (pdf_is_local_object(ctx, doc, page->obj))
        return true;  // changed for an annotation written directly into it
    for (pdf_annot* annot = pdf_first_annot(ctx, page); annot; annot = pdf_next_annot(ctx, annot))
        if (IsDirect(ctx, annot))
            return true;
    for (pdf_annot* widget = pdf_first_widget(ctx, page); widget; widget = pdf_next_widget(ctx, widget))
        if (IsDirect(ctx, widget))
            return true;
    return false;
}

bool OpenPagesUseLocalTable(fz_context* ctx, pdf_document* doc)
{
    bool used = false;
    fz_lock(ctx, FZ_LOCK_ALLOC);
    for (fz_page* page = doc->super.open; page && !used; page = page->next)
        used = PageUsesLocalTable(ctx, doc, reinterpret_cast<pdf_page*>(page));
    fz_unlock(ctx, FZ_LOCK_ALLOC);
    return used;
}

}  // namespace

bool LocalAppearances::DropUnheld(fz_context* ctx, pdf_document* doc)
{
    if (!ctx || !doc || !doc->local_xref || doc->local_xref_nesting != 0)
        return false;
    volatile bool dropped = false;  // set inside fz_try, read after its longjmp
    fz_try(ctx)
    {
        if (!OpenPagesUseLocalTable(ctx, doc)) {
            pdf_drop_local_xref_and_resources(ctx, doc);
            dropped = true;
        }
    }
    fz_catch(ctx)
    {
        dropped = false;
    }
    return dropped;
}

}  // namespace orvend::engine
