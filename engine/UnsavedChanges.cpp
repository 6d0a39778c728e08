#include "engine/UnsavedChanges.h"

namespace orvend::engine {

bool HasUnsavedChanges(fz_context* ctx, pdf_document* doc)
{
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
    return changed != 0;
}

}  // namespace orvend::engine
