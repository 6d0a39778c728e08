/*
 * Translates between a dictionary's /Dest entry or GoTo action and a PD_Destination. Reading first
 * reduces the forms a destination can take (array, name or string, dictionary with /D) to one
 * explicit array, then decodes its page, type and numbers. Writing produces such an array
 * directly. Both sides share one table of types, so a kind is read and written with the same count
 * of numbers.
 */
#include "engine/PdfDestination.h"

#include <cmath>
#include <cstring>

namespace orvend::engine {
namespace {

struct DestinationType {
    int kind;
    const char* name;
    int valueCount;
};

// PDF's destination types in the order of PD_DestinationKind, with how many numbers follow.
constexpr DestinationType kDestinationTypes[] = {
    {PD_DEST_XYZ, "XYZ", 3},   {PD_DEST_FIT, "Fit", 0},   {PD_DEST_FITH, "FitH", 1},   {PD_DEST_FITV, "FitV", 1},
    {PD_DEST_FITR, "FitR", 4}, {PD_DEST_FITB, "FitB", 0}, {PD_DEST_FITBH, "FitBH", 1}, {PD_DEST_FITBV, "FitBV", 1},
};

const DestinationType* TypeOfKind(int kind)
{
    for (const DestinationType& type : kDestinationTypes)
        if (type.kind == kind)
            return &type;
    return nullptr;
}

// Gives -1 for a page number outside the document and for a direct object that is no integer,
// since a page object is looked up by its reference.
int PageIndexOf(fz_context* ctx, pdf_document* doc, pdf_obj* page)
{
    if (pdf_is_int(ctx, page)) {
        const int index = pdf_to_int(ctx, page);
        return index >= 0 && index < pdf_count_pages(ctx, doc) ? index : -1;
    }
    if (!pdf_is_indirect(ctx, page))
        return -1;
    return pdf_lookup_page_number(ctx, doc, page);
}

bool ReadExplicit(fz_context* ctx, pdf_document* doc, pdf_obj* dest, PD_Destination* out)
{
    if (pdf_is_dict(ctx, dest))  // a destination dictionary of the name tree
        dest = pdf_dict_get(ctx, dest, PDF_NAME(D));
    if (!pdf_is_array(ctx, dest))
        return false;
    const int page = PageIndexOf(ctx, doc, pdf_array_get(ctx, dest, 0));
    if (page < 0)
        return false;
    PD_Destination result;
    result.pageIndex = page;
    result.kind = PD_DEST_FIT;  // an unknown type shows the page
    const char* name = pdf_to_name(ctx, pdf_array_get(ctx, dest, 1));
    for (const DestinationType& type : kDestinationTypes) {
        if (std::strcmp(type.name, name) != 0)
            continue;
        result.kind = type.kind;
        // The numbers start at index 2, after page and type. One that is null or missing becomes
        // NaN: [5 /XYZ 72 null] reads as 72, NaN, NaN.
        for (int i = 0; i < type.valueCount; ++i) {
            pdf_obj* value = pdf_array_get(ctx, dest, 2 + i);
            result.values[i] = pdf_is_number(ctx, value) ? pdf_to_real(ctx, value) : NAN;
        }
    }
    *out = result;
    return true;
}

}  // namespace

bool ReadDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dict, PD_Destination* out)
{
    pdf_obj* dest = pdf_dict_get(ctx, dict, PDF_NAME(Dest));
    if (!dest) {
        pdf_obj* action = pdf_dict_get(ctx, dict, PDF_NAME(A));
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)))
            dest = pdf_dict_get(ctx, action, PDF_NAME(D));
    }
    // The lookup may give an array or a dictionary holding it in /D; ReadExplicit takes either and
    // refuses null.
    if (pdf_is_name(ctx, dest) || pdf_is_string(ctx, dest))
        dest = pdf_lookup_dest(ctx, doc, dest);
    return ReadExplicit(ctx, doc, dest, out);
}

bool WriteDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dict, const PD_Destination& destination)
{
    const DestinationType* type = TypeOfKind(destination.kind);
    // Checked before the first change, so that a refusal leaves dict as it was.
    if (!type || destination.pageIndex < 0 || destination.pageIndex >= pdf_count_pages(ctx, doc))
        return false;
    pdf_obj* dest = pdf_dict_put_array(ctx, dict, PDF_NAME(Dest), 2 + type->valueCount);
    pdf_array_push(ctx, dest, pdf_lookup_page_obj(ctx, doc, destination.pageIndex));
    pdf_array_push_name(ctx, dest, type->name);
    for (int i = 0; i < type->valueCount; ++i) {
        // NaN goes out as null, which ReadExplicit turns back into NaN.
        if (std::isnan(destination.values[i]))
            pdf_array_push(ctx, dest, PDF_NULL);
        else
            pdf_array_push_real(ctx, dest, destination.values[i]);
    }
    // An action left beside the new /Dest could lead somewhere else.
    pdf_dict_del(ctx, dict, PDF_NAME(A));
    return true;
}

}  // namespace orvend::engine
