#include "engine/optimize/References.h"

#include "engine/content/MuCall.h"

namespace orvend::engine::optimize {
namespace {

using content::MuCall;

// How many objects the walks go through between two questions to stop.
constexpr int kObjectsBetweenStops = 256;

}  // namespace

std::string PrintedObject(fz_context* ctx, pdf_obj* obj)
{
    std::string text;
    MuCall(ctx, [&] {
        size_t length = 0;
        char* printed = pdf_sprint_obj(ctx, nullptr, 0, &length, obj, 1, 0);
        text.assign(printed, length);
        fz_free(ctx, printed);
    });
    return text;
}

bool RedirectReferences(fz_context* ctx, pdf_document* doc, const std::vector<int>& keptFor,
                        const std::function<bool()>& stop)
{
    const auto replacement = [&](pdf_obj* ref) {
        const int number = pdf_to_num(ctx, ref);
        return number > 0 && static_cast<size_t>(number) < keptFor.size() ? keptFor[number] : 0;
    };
    std::vector<pdf_obj*> stack;
    const auto walk = [&](pdf_obj* root) {
        stack.assign(1, root);
        while (!stack.empty()) {
            pdf_obj* object = stack.back();
            stack.pop_back();
            const bool dict = pdf_is_dict(ctx, object);
            const int n = dict ? pdf_dict_len(ctx, object) : pdf_array_len(ctx, object);
            for (int i = 0; i < n; ++i) {
                pdf_obj* child = dict ? pdf_dict_get_val(ctx, object, i) : pdf_array_get(ctx, object, i);
                if (pdf_is_indirect(ctx, child)) {
                    const int kept = replacement(child);
                    if (kept == 0)
                        continue;
                    pdf_obj* keptRef = pdf_new_indirect(ctx, doc, kept, 0);
                    if (dict)
                        pdf_dict_put_drop(ctx, object, pdf_dict_get_key(ctx, object, i), keptRef);
                    else
                        pdf_array_put_drop(ctx, object, i, keptRef);
                } else if (pdf_is_dict(ctx, child) || pdf_is_array(ctx, child)) {
                    stack.push_back(child);
                }
            }
        }
    };
    const int count = pdf_xref_len(ctx, doc);
    for (int number = 1; number < count; ++number) {
        if (number % kObjectsBetweenStops == 0 && stop())
            return false;
        pdf_obj* object = nullptr;
        try {
            MuCall(ctx, [&] {
                object = pdf_load_object(ctx, doc, number);
                walk(object);
            });
        } catch (const content::MuPdfError&) {
            // An object that cannot be read refers to nothing the saved file keeps.
        }
        pdf_drop_obj(ctx, object);
    }
    MuCall(ctx, [&] { walk(pdf_trailer(ctx, doc)); });
    return true;
}

}  // namespace orvend::engine::optimize
