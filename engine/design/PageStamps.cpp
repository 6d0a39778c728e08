#include "engine/design/PageStamps.h"

#include <cstdio>
#include <cstring>

// These functions run inside MuPDF's error handling (fz_try, or content::MuCall) and may be left
// by its longjmp at any MuPDF call: they hold no C++ object with a destructor, only MuPDF objects
// and fixed buffers.
namespace orvend::engine::design {
namespace {

constexpr const char* kMarkKey = "OrvendStamp";
constexpr const char* kGuardOpen = "GuardOpen";
constexpr const char* kGuardClose = "GuardClose";
constexpr const char* kOnTopKey = "OrvendOnTop";

// The kind an object is marked with ("" when none); valid while the object lives.
const char* MarkerOf(fz_context* ctx, pdf_obj* obj)
{
    pdf_obj* mark = pdf_dict_gets(ctx, obj, kMarkKey);
    return pdf_is_name(ctx, mark) ? pdf_to_name(ctx, mark) : "";
}

bool IsMarked(fz_context* ctx, pdf_obj* obj, const char* mark)
{
    return std::strcmp(MarkerOf(ctx, obj), mark) == 0;
}

// The page's /Contents as an array of its own (a single stream becomes a one-element array).
pdf_obj* ContentsArray(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj)
{
    pdf_obj* contents = pdf_dict_get(ctx, pageObj, PDF_NAME(Contents));
    pdf_obj* resolved = pdf_resolve_indirect(ctx, contents);
    if (pdf_is_array(ctx, resolved)) {
        if (pdf_is_indirect(ctx, contents))
            pdf_dict_put_drop(ctx, pageObj, PDF_NAME(Contents), pdf_copy_array(ctx, resolved));  // shared arrays
        return pdf_dict_get(ctx, pageObj, PDF_NAME(Contents));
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

// A name stem + n not in the dictionary, into out.
void FreeName(fz_context* ctx, pdf_obj* dict, const char* stem, char (&out)[48])
{
    for (int n = 1;; ++n) {
        std::snprintf(out, sizeof out, "%s%d", stem, n);
        if (!pdf_dict_gets(ctx, dict, out))
            return;
    }
}

pdf_obj* NewMarkedStream(fz_context* ctx, pdf_document* doc, fz_buffer* content, const char* mark, bool onTop)
{
    pdf_obj* dict = pdf_new_dict(ctx, doc, 2);
    pdf_obj* ref = nullptr;
    fz_try(ctx)
    {
        if (mark)
            pdf_dict_puts_drop(ctx, dict, kMarkKey, pdf_new_name(ctx, mark));
        if (onTop)
            pdf_dict_puts(ctx, dict, kOnTopKey, PDF_TRUE);
        ref = pdf_add_stream(ctx, doc, content, dict, 0);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return ref;
}

// A content stream of the text, marked with mark when it is not null.
pdf_obj* NewMarkedText(fz_context* ctx, pdf_document* doc, const char* text, const char* mark)
{
    fz_buffer* buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(text),
                                                       std::strlen(text));
    pdf_obj* ref = nullptr;
    fz_try(ctx)
    {
        ref = NewMarkedStream(ctx, doc, buffer, mark, false);
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, buffer);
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
        if (IsMarked(ctx, pdf_array_get(ctx, array, i), mark))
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
    while (first < pdf_array_len(ctx, array) && *MarkerOf(ctx, pdf_array_get(ctx, array, first)))
        ++first;
    int last = pdf_array_len(ctx, array);
    while (last > first && *MarkerOf(ctx, pdf_array_get(ctx, array, last - 1)))
        --last;
    pdf_obj* open = NewMarkedText(ctx, doc, "q\n", kGuardOpen);
    pdf_obj* close = nullptr;
    fz_var(close);
    fz_try(ctx)
    {
        close = NewMarkedText(ctx, doc, "\nQ\n", kGuardClose);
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

// The operators that draw the form (in an optional-content group when ocName is not empty).
fz_buffer* StampOperators(fz_context* ctx, const char* formName, const char* ocName, fz_matrix m, int kind)
{
    static const char* kSubtypes[] = {"Background", "Watermark", "Header", "BatesN"};
    const char* subtype = kind >= 0 && kind <= 3 ? kSubtypes[kind] : "Watermark";
    fz_buffer* buffer = fz_new_buffer(ctx, 256);
    fz_try(ctx)
    {
        fz_append_string(ctx, buffer, "q\n");
        if (*ocName)
            fz_append_printf(ctx, buffer, "/OC /%s BDC\n", ocName);
        fz_append_printf(ctx, buffer, "/Artifact <</Type /Pagination /Subtype /%s>> BDC\n", subtype);
        fz_append_printf(ctx, buffer, "%g %g %g %g %g %g cm\n/%s Do\nEMC\n", m.a, m.b, m.c, m.d, m.e, m.f, formName);
        if (*ocName)
            fz_append_string(ctx, buffer, "EMC\n");
        fz_append_string(ctx, buffer, "Q\n");
    }
    fz_catch(ctx)
    {
        fz_drop_buffer(ctx, buffer);
        fz_rethrow(ctx);
    }
    return buffer;
}

// Removes the dictionary's entries marked with the kind; true when there were any.
bool RemoveMarkedEntries(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, pdf_obj* key, const char* mark)
{
    pdf_obj* entries = pdf_dict_get(ctx, pdf_dict_get(ctx, pageObj, PDF_NAME(Resources)), key);
    if (!pdf_is_dict(ctx, entries))
        return false;
    bool any = false;
    for (int i = 0; i < pdf_dict_len(ctx, entries) && !any; ++i)
        any = IsMarked(ctx, pdf_dict_get_val(ctx, entries, i), mark);
    if (!any)
        return false;
    entries = OwnSubDict(ctx, doc, OwnResources(ctx, doc, pageObj), key);
    for (int i = pdf_dict_len(ctx, entries) - 1; i >= 0; --i)
        if (IsMarked(ctx, pdf_dict_get_val(ctx, entries, i), mark))
            pdf_dict_del(ctx, entries, pdf_dict_get_key(ctx, entries, i));
    return true;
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
    return IsMarked(ctx, contents, mark);
}

void AddStamp(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, int kind, pdf_obj* form, fz_matrix matrix,
              bool onTop, pdf_obj* ocg)
{
    pdf_obj* resources = OwnResources(ctx, doc, pageObj);
    pdf_obj* xobjects = OwnSubDict(ctx, doc, resources, PDF_NAME(XObject));
    char formName[48];
    FreeName(ctx, xobjects, "OrvStamp", formName);
    pdf_dict_puts(ctx, xobjects, formName, form);
    char ocName[48] = "";
    if (ocg) {
        pdf_obj* properties = OwnSubDict(ctx, doc, resources, PDF_NAME(Properties));
        FreeName(ctx, properties, "OrvOC", ocName);
        pdf_dict_puts(ctx, properties, ocName, ocg);
    }
    pdf_obj* array = ContentsArray(ctx, doc, pageObj);
    if (onTop)
        EnsureGuards(ctx, doc, array);
    fz_buffer* operators = StampOperators(ctx, formName, ocName, matrix, kind);
    pdf_obj* stream = nullptr;
    fz_var(stream);
    fz_try(ctx)
    {
        stream = NewMarkedStream(ctx, doc, operators, KindMarker(kind), onTop);
        if (onTop)
            pdf_array_push(ctx, array, stream);
        else
            pdf_array_insert(ctx, array, stream, 0);
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, operators);
        pdf_drop_obj(ctx, stream);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

void AddFormOverContent(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, pdf_obj* form, fz_matrix matrix)
{
    pdf_obj* xobjects = OwnSubDict(ctx, doc, OwnResources(ctx, doc, pageObj), PDF_NAME(XObject));
    char formName[48];
    FreeName(ctx, xobjects, "OrvLayer", formName);
    pdf_dict_puts(ctx, xobjects, formName, form);
    pdf_obj* array = ContentsArray(ctx, doc, pageObj);
    pdf_obj* open = NewMarkedText(ctx, doc, "q\n", nullptr);
    pdf_obj* close = nullptr;
    fz_buffer* drawing = nullptr;
    fz_var(close);
    fz_var(drawing);
    fz_try(ctx)
    {
        // MuPDF's %g writes no exponents, which content streams do not know.
        drawing = fz_new_buffer(ctx, 128);
        fz_append_printf(ctx, drawing, "\nQ\nq %g %g %g %g %g %g cm /%s Do Q\n", matrix.a, matrix.b, matrix.c, matrix.d,
                         matrix.e, matrix.f, formName);
        close = NewMarkedStream(ctx, doc, drawing, nullptr, false);
        pdf_array_insert(ctx, array, open, 0);
        pdf_array_push(ctx, array, close);
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, drawing);
        pdf_drop_obj(ctx, open);
        pdf_drop_obj(ctx, close);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

bool RemoveStamps(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, int kind)
{
    const char* mark = KindMarker(kind);
    bool removed = false;
    pdf_obj* contents = pdf_resolve_indirect(ctx, pdf_dict_get(ctx, pageObj, PDF_NAME(Contents)));
    if (pdf_is_array(ctx, contents)) {
        pdf_obj* array = ContentsArray(ctx, doc, pageObj);
        for (int i = pdf_array_len(ctx, array) - 1; i >= 0; --i)
            if (IsMarked(ctx, pdf_array_get(ctx, array, i), mark)) {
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
    if (RemoveMarkedEntries(ctx, doc, pageObj, PDF_NAME(XObject), mark))
        removed = true;
    if (RemoveMarkedEntries(ctx, doc, pageObj, PDF_NAME(Properties), mark))
        removed = true;
    return removed;
}

}  // namespace orvend::engine::design
