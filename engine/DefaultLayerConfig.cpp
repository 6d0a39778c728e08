#include "engine/DefaultLayerConfig.h"

namespace orvend::engine {
namespace {

bool Lists(fz_context* ctx, pdf_obj* array, pdf_obj* ocg)
{
    const int n = pdf_array_len(ctx, array);
    for (int i = 0; i < n; ++i)
        if (!pdf_objcmp_resolve(ctx, pdf_array_get(ctx, array, i), ocg))
            return true;
    return false;
}

}  // namespace

void UseDefaultLayerConfig(fz_context* ctx, pdf_document* doc)
{
    if (!ctx || !doc)
        return;
    fz_try(ctx)
    {
        pdf_obj* properties = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/OCProperties");
        pdf_obj* config = pdf_dict_get(ctx, properties, PDF_NAME(D));
        // Without other configurations MuPDF already starts from /D.
        if (pdf_array_len(ctx, pdf_dict_get(ctx, properties, PDF_NAME(Configs))) > 0 && pdf_is_dict(ctx, config)) {
            pdf_obj* groups = pdf_dict_get(ctx, properties, PDF_NAME(OCGs));
            const bool baseOff = pdf_name_eq(ctx, pdf_dict_get(ctx, config, PDF_NAME(BaseState)), PDF_NAME(OFF));
            pdf_obj* on = pdf_dict_get(ctx, config, PDF_NAME(ON));
            pdf_obj* off = pdf_dict_get(ctx, config, PDF_NAME(OFF));
            // MuPDF's layers are the entries of /OCGs, in order.
            const int layers = pdf_count_layers(ctx, doc);
            for (int i = 0; i < layers && i < pdf_array_len(ctx, groups); ++i) {
                pdf_obj* group = pdf_array_get(ctx, groups, i);
                bool visible = !baseOff;
                if (Lists(ctx, on, group))
                    visible = true;
                if (Lists(ctx, off, group))
                    visible = false;
                pdf_enable_layer(ctx, doc, i, visible ? 1 : 0);
            }
        }
    }
    fz_catch(ctx)
    {
        // A broken configuration: MuPDF's own choice stands.
    }
}

}  // namespace orvend::engine
