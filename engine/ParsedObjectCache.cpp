#include "engine/ParsedObjectCache.h"

#include "engine/UnsavedChanges.h"
namespace orvend::engine {
namespace {

// The document is its file as read, so that whatever is dropped can be read again unchanged.
bool IsItsFile(fz_context* ctx, pdf_document* doc)
{
    if (!doc->file || doc->repair_attempted || doc->repair_in_progress || doc->save_in_progress ||
        doc->local_xref_nesting > 0)
        return false;
    return !HasUnsavedChanges(ctx, doc);
}

// Marks the page tree's nodes parsed so far as kept. MuPDF finds a page by walking the tree and
// reading the type of every kid before it: in a flat tree (one /Kids array for the whole book, as
// MuPDF and many simple producers write) finding page n parses the dictionaries of all pages before
// it, and dropping them would have every page read again parse them again (5 to 8 ms a page near
// the end of a book of 2,000 pages instead of 0.3 ms, and a loop over the pages quadratic).
void KeepPageTreeNodes(fz_context* ctx, pdf_document* doc)
{
    for (int section = 0; section < doc->num_xref_sections; ++section)
        for (pdf_xref_subsec* sub = doc->xref_sections[section].subsec; sub; sub = sub->next)
            for (int at = 0; at < sub->len; ++at) {
                pdf_xref_entry& entry = sub->table[at];
                if (!entry.obj || entry.marked || !pdf_is_dict(ctx, entry.obj))
                    continue;
                pdf_obj* type = pdf_dict_get(ctx, entry.obj, PDF_NAME(Type));
                if (pdf_name_eq(ctx, type, PDF_NAME(Page)) || pdf_name_eq(ctx, type, PDF_NAME(Pages)))
                    entry.marked = 1;
            }
}

}  // namespace

void ParsedObjectCache::KeepParsedSoFar(fz_context* ctx, pdf_document* doc)
{
    if (ctx && doc)
        pdf_mark_xref(ctx, doc);
}

bool ParsedObjectCache::DropUnheld(fz_context* ctx, pdf_document* doc)
{
    if (!ctx || !doc || !IsItsFile(ctx, doc))
        return false;
    fz_try(ctx)
    {
        KeepPageTreeNodes(ctx, doc);
        // Drops only entries not marked whose one reference is the table's own and whose stream
        // was not replaced in memory.
        pdf_clear_xref_to_mark(ctx, doc);
    }
    fz_catch(ctx)
    {
        return false;
    }
    return true;
}

size_t ParsedObjectCache::Count(pdf_document* doc)
{
    size_t count = 0;
    for (int section = 0; doc && section < doc->num_xref_sections; ++section)
        for (const pdf_xref_subsec* sub = doc->xref_sections[section].subsec; sub; sub = sub->next)
            for (int entry = 0; entry < sub->len; ++entry)
                if (sub->table[entry].obj)
                    ++count;
    return count;
}

}  // namespace orvend::engine
