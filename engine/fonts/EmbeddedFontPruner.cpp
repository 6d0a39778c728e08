#include "engine/fonts/EmbeddedFontPruner.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/content/MuCall.h"
#include "engine/fonts/FontRegistry.h"

namespace orvend::engine {
namespace {

using content::MuCall;
using content::MuPdfError;

// The font names a page's content selects with Tf. A form that takes its resources from the page
// may select fonts of the page's too: then every name counts as used.
struct NameProcessor {
    pdf_processor super;
    std::set<std::string>* names;
    bool* unsure;
};

void ReadNames(fz_context* ctx, pdf_document* doc, pdf_obj* page, pdf_obj* resources, std::set<std::string>& names,
               bool& unsure)
{
    NameProcessor* processor = nullptr;
    MuCall(ctx, [&] { processor = static_cast<NameProcessor*>(pdf_new_processor(ctx, sizeof(NameProcessor))); });
    processor->names = &names;
    processor->unsure = &unsure;
    processor->super.op_Tf = [](fz_context*, pdf_processor* proc, const char* name, pdf_font_desc*, float) {
        try {
            reinterpret_cast<NameProcessor*>(proc)->names->insert(name);
        } catch (...) {
            *reinterpret_cast<NameProcessor*>(proc)->unsure = true;
        }
    };
    processor->super.op_Do_form = [](fz_context* c, pdf_processor* proc, const char*, pdf_obj* form, pdf_obj*) {
        if (!pdf_dict_get(c, form, PDF_NAME(Resources)))
            *reinterpret_cast<NameProcessor*>(proc)->unsure = true;
    };
    try {
        MuCall(ctx, [&] {
            pdf_process_contents(ctx, &processor->super, doc, resources, pdf_dict_get(ctx, page, PDF_NAME(Contents)),
                                 nullptr);
            pdf_close_processor(ctx, &processor->super);
        });
    } catch (const MuPdfError&) {
        unsure = true;  // content MuPDF cannot read to the end may name any font
    }
    pdf_drop_processor(ctx, &processor->super);
}

// A font resource dictionary holding fonts this engine embedded: the names under which it holds
// them, and whether some page that uses the dictionary still selects each (or cannot tell).
struct FontDict {
    std::vector<std::string> embedded;
    std::set<std::string> used;
    bool unsure = false;
};

std::map<pdf_obj*, FontDict> FindFontDicts(fz_context* ctx, pdf_document* doc, const std::set<int>& embedded)
{
    std::map<pdf_obj*, FontDict> dicts;
    int pages = 0;
    MuCall(ctx, [&] { pages = pdf_count_pages(ctx, doc); });
    for (int i = 0; i < pages; ++i) {
        pdf_obj *page = nullptr, *resources = nullptr, *fonts = nullptr;
        int count = 0;
        MuCall(ctx, [&] {
            page = pdf_lookup_page_obj(ctx, doc, i);
            resources = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
            fonts = pdf_resolve_indirect(ctx, pdf_dict_get(ctx, resources, PDF_NAME(Font)));
            count = pdf_dict_len(ctx, fonts);
        });
        std::vector<std::string> names;
        for (int k = 0; k < count; ++k) {
            pdf_obj* value = pdf_dict_get_val(ctx, fonts, k);
            if (pdf_is_indirect(ctx, value) && embedded.count(pdf_to_num(ctx, value)))
                names.push_back(pdf_to_name(ctx, pdf_dict_get_key(ctx, fonts, k)));
        }
        if (names.empty())
            continue;
        FontDict& dict = dicts[fonts];
        dict.embedded = names;
        ReadNames(ctx, doc, page, resources, dict.used, dict.unsure);
    }
    return dicts;
}

}  // namespace

int EmbeddedFontPruner::DropUnused(fz_context* ctx, pdf_document* doc, const FontRegistry& registry)
{
    const std::set<int> embedded = registry.EmbeddedObjects();
    if (!ctx || !doc || embedded.empty())
        return 0;
    int dropped = 0;
    try {
        for (auto& [fonts, dict] : FindFontDicts(ctx, doc, embedded)) {
            if (dict.unsure)
                continue;
            for (const std::string& name : dict.embedded) {
                if (dict.used.count(name))
                    continue;
                MuCall(ctx, [&] { pdf_dict_dels(ctx, fonts, name.c_str()); });
                ++dropped;
            }
        }
    } catch (...) {
        // A page tree that cannot be walked: what was not taken out stays, as it was.
    }
    return dropped;
}

}  // namespace orvend::engine
