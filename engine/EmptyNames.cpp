#include "engine/EmptyNames.h"

#include <vector>

namespace orvend::engine {
namespace {

// Looks through obj's direct values (references are other objects, looked at on their own) with
// a stack of our own: the nesting of a hostile file is not bounded.
bool HoldsEmptyName(fz_context* ctx, pdf_obj* obj)
{
    std::vector<pdf_obj*> pending{obj};
    while (!pending.empty()) {
        pdf_obj* value = pending.back();
        pending.pop_back();
        if (!value || pdf_is_indirect(ctx, value))
            continue;
        if (pdf_is_name(ctx, value)) {
            if (*pdf_to_name(ctx, value) == '\0')
                return true;
        } else if (pdf_is_dict(ctx, value)) {
            for (int i = 0; i < pdf_dict_len(ctx, value); ++i) {
                pending.push_back(pdf_dict_get_key(ctx, value, i));
                pending.push_back(pdf_dict_get_val(ctx, value, i));
            }
        } else if (pdf_is_array(ctx, value)) {
            for (int i = 0; i < pdf_array_len(ctx, value); ++i)
                pending.push_back(pdf_array_get(ctx, value, i));
        }
    }
    return false;
}

bool ObjectHoldsEmptyName(fz_context* ctx, pdf_document* doc, int num)
{
    bool found = false;
    pdf_obj* obj = nullptr;
    fz_var(found);
    fz_var(obj);
    fz_try(ctx)
    {
        obj = pdf_load_object(ctx, doc, num);
        found = HoldsEmptyName(ctx, obj);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, obj);
    }
    fz_catch(ctx)
    {
        found = false;
    }
    return found;
}

}  // namespace

bool WritesEmptyName(fz_context* ctx, pdf_document* doc, bool incremental)
{
    if (HoldsEmptyName(ctx, pdf_trailer(ctx, doc)))
        return true;
    for (int num = 1; num < pdf_xref_len(ctx, doc); ++num) {
        // An incremental save writes only the objects changed since the file was read.
        if (incremental && !pdf_xref_is_incremental(ctx, doc, num))
            continue;
        if (ObjectHoldsEmptyName(ctx, doc, num))
            return true;
    }
    return false;
}

}  // namespace orvend::engine
