#include "engine/content/FormPendingClip.h"

#include <initializer_list>

namespace orvend::engine::content {
namespace {

// Forms drawing forms deeper than this are not followed (MuPDF stops cycles, not depth).
constexpr int kMaxFormDepth = 16;

struct Scan {
    pdf_processor super;
    int pending = 0;
    int depth = 0;
};

Scan& S(pdf_processor* proc)
{
    return *reinterpret_cast<Scan*>(proc);
}

void Painted(fz_context*, pdf_processor* proc)
{
    S(proc).pending = 0;
}

int Follow(fz_context* ctx, pdf_document* doc, pdf_obj* form, pdf_obj* outer, int depth);

void SetUp(Scan* scan)
{
    pdf_processor& s = scan->super;
    s.op_W = [](fz_context*, pdf_processor* proc) { S(proc).pending = 1; };
    s.op_Wstar = [](fz_context*, pdf_processor* proc) { S(proc).pending = 2; };
    for (auto* op : {&s.op_S, &s.op_s, &s.op_F, &s.op_f, &s.op_fstar, &s.op_B, &s.op_Bstar, &s.op_b, &s.op_bstar,
                     &s.op_n})
        *op = Painted;
    // A form drawn here first clips to its box, which takes a pending clip; what it leaves
    // pending at its end is pending here.
    s.op_Do_form = [](fz_context* ctx, pdf_processor* proc, const char*, pdf_obj* form, pdf_obj* outer) {
        S(proc).pending = Follow(ctx, pdf_get_bound_document(ctx, form), form, outer, S(proc).depth + 1);
    };
}

// outer: the resources of what draws the form, which a form without resources of its own uses.
int Follow(fz_context* ctx, pdf_document* doc, pdf_obj* form, pdf_obj* outer, int depth)
{
    if (!doc || !form || depth > kMaxFormDepth)
        return 0;
    Scan* scan = nullptr;
    int pending = 0;
    fz_var(scan);
    fz_var(pending);
    fz_try(ctx)
    {
        scan = static_cast<Scan*>(pdf_new_processor(ctx, sizeof(Scan)));
        scan->depth = depth;
        SetUp(scan);
        pdf_obj* resources = pdf_xobject_resources(ctx, form);
        pdf_process_contents(ctx, &scan->super, doc, resources ? resources : outer, form, nullptr);
        pdf_close_processor(ctx, &scan->super);
        pending = scan->pending;
    }
    fz_always(ctx)
    {
        pdf_drop_processor(ctx, scan ? &scan->super : nullptr);
    }
    fz_catch(ctx)
    {
        pending = 0;
    }
    return pending;
}

}  // namespace

int PendingClipAfterForm(fz_context* ctx, pdf_document* doc, pdf_obj* form, pdf_obj* outer)
{
    return Follow(ctx, doc, form, outer, 0);
}

}  // namespace orvend::engine::content
