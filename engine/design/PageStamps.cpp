#include "engine/design/PageStamps.h"

#include <cstdio>
#include <string>
#include <vector>

namespace orvend::engine::design {
namespace {

constexpr const char* kMarkKey = "OrvendStamp";
constexpr const char* kGuardOpen = "GuardOpen";
constexpr const char* kGuardClose = "GuardClose";
constexpr const char* kOnTopKey = "OrvendOnTop";

std::string MarkerOf(fz_context* ctx, pdf_obj* obj)
{
    pdf_obj* mark = pdf_dict_gets(ctx, obj, kMarkKey);
    return pdf_is_name(ctx, mark) ? pdf_to_name(ctx, mark) : std::string();
}

// The page's /Contents as an array of its own (a single stream becomes a one-element array).
pdf_obj* ContentsArray(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj)
{
    pdf_obj* contents = pdf_dict_get(ctx, pageObj, PDF_NAME(Contents));
    pdf_obj* resolved = pdf_resolve_indirect(ctx, contents);
    if (pdf_is_array(ctx, resolved)) {
        if (pdf_is_indirect(ctx, contents)) {
            // Shared arrays are possible: give the page its own copy.
            pdf_obj* copy = pdf_copy_array(ctx, resolved);
            pdf_dict_put_drop(ctx, pageObj, PDF_NAME(Contents), copy);
            return copy;
        }
        return resolved;
    }
    pdf_obj* array = pdf_new_array(ctx, doc, 4);
    fz_try(ctx)
    {
        if (contents && !pdf_is_null(ctx, contents))
            pdf_array_push(ctx, array, contents);
        pdf_dict_put(ctx, pageObj, PDF_NAME(Contents), array);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, array);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return pdf_dict_get(ctx, pageObj, PDF_NAME(Contents));
}

// A sub-dictionary of dict that belongs to it alone (shared or inherited ones are copied).
pdf_obj* OwnDict(fz_context* ctx, pdf_document* doc, pdf_obj* dict, pdf_obj* key, pdf_obj* inherited)
{
    pdf_obj* current = pdf_dict_get(ctx, dict, key);
    if (!current)
        current = inherited;
    pdf_obj* copy = pdf_is_dict(ctx, current) ? pdf_copy_dict(ctx, pdf_resolve_indirect(ctx, current))
                                              : pdf_new_dict(ctx, doc, 4);
    pdf_dict_put_drop(ctx, dict, key, copy);
    return pdf_dict_get(ctx, dict, key);
}

pdf_obj* OwnResources(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj)
{
    pdf_obj* own = pdf_dict_get(ctx, pageObj, PDF_NAME(Resources));
    if (own && pdf_is_dict(ctx, own) && !pdf_is_indirect(ctx, own))
        return own;
    return OwnDict(ctx, doc, pageObj, PDF_NAME(Resources), pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources)));
}

pdf_obj* OwnSubDict(fz_context* ctx, pdf_document* doc, pdf_obj* resources, pdf_obj* key)
{
    pdf_obj* current = pdf_dict_get(ctx, resources, key);
    if (current && pdf_is_dict(ctx, current) && !pdf_is_indirect(ctx, current))
        return current;
    return OwnDict(ctx, doc, resources, key, nullptr);
}

std::string FreeName(fz_context* ctx, pdf_obj* dict, const char* stem)
{
    for (int n = 1;; ++n) {
        char name[48];
        std::snprintf(name, sizeof name, "%s%d", stem, n);
        if (!pdf_dict_gets(ctx, dict, name))
            return name;
    }
}

pdf_obj* NewMarkedStream(fz_context* ctx, pdf_document* doc, const std::string& text, const char* mark, bool onTop)
{
    pdf_obj* dict = pdf_new_dict(ctx, doc, 2);
    fz_buffer* buffer = nullptr;
    pdf_obj* ref = nullptr;
    fz_var(buffer);
    fz_try(ctx)
    {
        pdf_dict_puts_drop(ctx, dict, kMarkKey, pdf_new_name(ctx, mark));
        if (onTop)
            pdf_dict_puts(ctx, dict, kOnTopKey, PDF_TRUE);
        buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        ref = pdf_add_stream(ctx, doc, buffer, dict, 0);
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, buffer);
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return ref;
}

int IndexOfMarker(fz_context* ctx, pdf_obj* array, const char* mark)
{
    for (int i = 0; i < pdf_array_len(ctx, array); ++i)
        if (MarkerOf(ctx, pdf_array_get(ctx, array, i)) == mark)
            return i;
    return -1;
}

// Puts the guard pair around the page's own content when it is not there yet.
void EnsureGuards(fz_context* ctx, pdf_document* doc, pdf_obj* array)
{
    if (IndexOfMarker(ctx, array, kGuardOpen) >= 0)
        return;
    // After the stamps behind the page (balanced on their own), before the page's streams.
    int first = 0;
    while (first < pdf_array_len(ctx, array) && !MarkerOf(ctx, pdf_array_get(ctx, array, first)).empty())
        ++first;
    int last = pdf_array_len(ctx, array);
    while (last > first && !MarkerOf(ctx, pdf_array_get(ctx, array, last - 1)).empty())
        --last;
    pdf_obj* open = NewMarkedStream(ctx, doc, "q\n", kGuardOpen, false);
    pdf_obj* close = nullptr;
    fz_var(close);
    fz_try(ctx)
    {
        close = NewMarkedStream(ctx, doc, "\nQ\n", kGuardClose, false);
        pdf_array_insert(ctx, array, close, last);
        pdf_array_insert(ctx, array, open, first);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, open);
        pdf_drop_obj(ctx, close);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

bool HasStampOnTop(fz_context* ctx, pdf_obj* array)
{
    for (int i = 0; i < pdf_array_len(ctx, array); ++i)
        if (pdf_to_bool(ctx, pdf_dict_gets(ctx, pdf_array_get(ctx, array, i), kOnTopKey)))
            return true;
    return false;
}

std::string StampOperators(const std::string& formName, const std::string& ocName, fz_matrix m, int kind)
{
    static const char* kSubtypes[] = {"Background", "Watermark", "Header", "BatesN"};
    const char* subtype = kind >= 0 && kind <= 3 ? kSubtypes[kind] : "Watermark";
    char cm[256];
    std::snprintf(cm, sizeof cm, "%g %g %g %g %g %g cm\n", m.a, m.b, m.c, m.d, m.e, m.f);
    std::string text = "q\n";
    if (!ocName.empty())
        text += "/OC /" + ocName + " BDC\n";
    text += std::string("/Artifact <</Type /Pagination /Subtype /") + subtype + ">> BDC\n";
    text += cm;
    text += "/" + formName + " Do\nEMC\n";
    if (!ocName.empty())
        text += "EMC\n";
    return text + "Q\n";
}

}  // namespace

const char* KindMarker(int kind)
{
    switch (kind) {
    case 0: return "Background";
    case 1: return "Watermark";
    case 2: return "HeaderFooter";
    case 3: return "Bates";
    default: return "Unknown";
    }
}

bool PageHasStamp(fz_context* ctx, pdf_obj* pageObj, int kind)
{
    pdf_obj* contents = pdf_resolve_indirect(ctx, pdf_dict_get(ctx, pageObj, PDF_NAME(Contents)));
    const char* mark = KindMarker(kind);
    if (pdf_is_array(ctx, contents))
        return IndexOfMarker(ctx, contents, mark) >= 0;
    return MarkerOf(ctx, contents) == mark;
}

void AddStamp(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, int kind, pdf_obj* form, fz_matrix matrix,
              bool onTop, pdf_obj* ocg)
{
    pdf_obj* resources = OwnResources(ctx, doc, pageObj);
    pdf_obj* xobjects = OwnSubDict(ctx, doc, resources, PDF_NAME(XObject));
    const std::string formName = FreeName(ctx, xobjects, "OrvStamp");
    pdf_dict_puts(ctx, xobjects, formName.c_str(), form);
    std::string ocName;
    if (ocg) {
        pdf_obj* properties = OwnSubDict(ctx, doc, resources, PDF_NAME(Properties));
        ocName = FreeName(ctx, properties, "OrvOC");
        pdf_dict_puts(ctx, properties, ocName.c_str(), ocg);
    }
    pdf_obj* array = ContentsArray(ctx, doc, pageObj);
    if (onTop)
        EnsureGuards(ctx, doc, array);
    pdf_obj* stream = NewMarkedStream(ctx, doc, StampOperators(formName, ocName, matrix, kind), KindMarker(kind), onTop);
    fz_try(ctx)
    {
        if (onTop)
            pdf_array_push(ctx, array, stream);
        else
            pdf_array_insert(ctx, array, stream, 0);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, stream);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

bool RemoveStamps(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, int kind)
{
    const std::string mark = KindMarker(kind);
    bool removed = false;
    pdf_obj* contents = pdf_resolve_indirect(ctx, pdf_dict_get(ctx, pageObj, PDF_NAME(Contents)));
    if (pdf_is_array(ctx, contents)) {
        pdf_obj* array = ContentsArray(ctx, doc, pageObj);
        for (int i = pdf_array_len(ctx, array) - 1; i >= 0; --i)
            if (MarkerOf(ctx, pdf_array_get(ctx, array, i)) == mark) {
                pdf_array_delete(ctx, array, i);
                removed = true;
            }
        if (!HasStampOnTop(ctx, array))
            for (const char* guard : {kGuardClose, kGuardOpen})
                for (int at = IndexOfMarker(ctx, array, guard); at >= 0; at = IndexOfMarker(ctx, array, guard))
                    pdf_array_delete(ctx, array, at);
    }
    // The forms themselves: also when a rewrite of the page's content took a stamp's drawing
    // into the page's own stream, the element then draws nothing.
    for (pdf_obj* key : {PDF_NAME(XObject), PDF_NAME(Properties)}) {
        pdf_obj* entries = pdf_dict_get(ctx, pdf_dict_get(ctx, pageObj, PDF_NAME(Resources)), key);
        if (!pdf_is_dict(ctx, entries))
            continue;
        std::vector<std::string> names;
        for (int i = 0; i < pdf_dict_len(ctx, entries); ++i)
            if (MarkerOf(ctx, pdf_dict_get_val(ctx, entries, i)) == mark)
                names.emplace_back(pdf_to_name(ctx, pdf_dict_get_key(ctx, entries, i)));
        if (names.empty())
            continue;
        entries = OwnSubDict(ctx, doc, OwnResources(ctx, doc, pageObj), key);
        for (const std::string& name : names)
            pdf_dict_dels(ctx, entries, name.c_str());
        removed = true;
    }
    return removed;
}

}  // namespace orvend::engine::design
