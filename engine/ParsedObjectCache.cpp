#include "engine/ParsedObjectCache.h"

namespace orvend::engine {
namespace {

// The document is its file as read, so that whatever is dropped can be read again unchanged.
bool IsItsFile(fz_context* ctx, pdf_document* doc)
{
    if (!doc->file || doc->repair_attempted || doc->repair_in_progress || doc->save_in_progress ||
        doc->local_xref_nesting > 0)
        return false;
    int changed = 1;
    fz_var(changed);
    fz_try(ctx)
    {
        changed = pdf_has_unsaved_changes(ctx, doc);
    }
    fz_catch(ctx)
    {
        changed = 1;
    }
    return changed == 0;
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
    // Drops only entries parsed since the mark whose one reference is the table's own and whose
    // stream was not replaced in memory.
    pdf_clear_xref_to_mark(ctx, doc);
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
