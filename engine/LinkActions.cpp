#include "engine/LinkActions.h"

#include <cmath>
#include <cstring>

namespace orvend::engine {
namespace {

struct DestinationName {
    int kind;
    const char* name;
    int valueCount;
};

// PDF's destination types in the order of PD_DestinationKind, with how many numbers follow.
constexpr DestinationName kDestinationNames[] = {
    {PD_DEST_XYZ, "XYZ", 3},   {PD_DEST_FIT, "Fit", 0},   {PD_DEST_FITH, "FitH", 1},   {PD_DEST_FITV, "FitV", 1},
    {PD_DEST_FITR, "FitR", 4}, {PD_DEST_FITB, "FitB", 0}, {PD_DEST_FITBH, "FitBH", 1}, {PD_DEST_FITBV, "FitBV", 1},
};

const DestinationName* DestinationNameOf(int kind)
{
    for (const DestinationName& row : kDestinationNames)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

// The page index and place of an explicit destination array; false for anything else. A null
// coordinate (keep the current one) reads as NaN.
bool ReadExplicitDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dest, PD_Destination* out)
{
    if (!pdf_is_array(ctx, dest))
        return false;
    const int page = pdf_lookup_page_number(ctx, doc, pdf_array_get(ctx, dest, 0));
    if (page < 0)
        return false;
    PD_Destination result;
    result.pageIndex = page;
    const char* type = pdf_to_name(ctx, pdf_array_get(ctx, dest, 1));
    for (const DestinationName& row : kDestinationNames) {
        if (std::strcmp(row.name, type) != 0)
            continue;
        result.kind = row.kind;
        for (int i = 0; i < row.valueCount; ++i) {
            pdf_obj* value = pdf_array_get(ctx, dest, 2 + i);
            result.values[i] = pdf_is_number(ctx, value) ? pdf_to_real(ctx, value) : NAN;
        }
    }
    *out = result;
    return true;
}

}  // namespace

bool ReadGoToDestination(fz_context* ctx, pdf_document* doc, pdf_obj* link, PD_Destination* out)
{
    pdf_obj* dest = pdf_dict_get(ctx, link, PDF_NAME(Dest));
    pdf_obj* action = pdf_dict_get(ctx, link, PDF_NAME(A));
    if (!dest && pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)))
        dest = pdf_dict_get(ctx, action, PDF_NAME(D));
    if (pdf_is_name(ctx, dest) || pdf_is_string(ctx, dest))
        dest = pdf_lookup_dest(ctx, doc, dest);  // named destination
    return ReadExplicitDestination(ctx, doc, dest, out);
}

bool WriteGoToDestination(fz_context* ctx, pdf_document* doc, pdf_obj* link, const PD_Destination& destination)
{
    const DestinationName* type = DestinationNameOf(destination.kind);
    if (!type || destination.pageIndex < 0 || destination.pageIndex >= pdf_count_pages(ctx, doc))
        return false;
    pdf_obj* dest = pdf_dict_put_array(ctx, link, PDF_NAME(Dest), 2 + type->valueCount);
    pdf_array_push(ctx, dest, pdf_lookup_page_obj(ctx, doc, destination.pageIndex));
    pdf_array_push_name(ctx, dest, type->name);
    for (int i = 0; i < type->valueCount; ++i) {
        if (std::isnan(destination.values[i]))
            pdf_array_push(ctx, dest, PDF_NULL);
        else
            pdf_array_push_real(ctx, dest, destination.values[i]);
    }
    pdf_dict_del(ctx, link, PDF_NAME(A));
    return true;
}

std::string ReadUri(fz_context* ctx, pdf_obj* link)
{
    pdf_obj* action = pdf_dict_get(ctx, link, PDF_NAME(A));
    if (!pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(URI)))
        return std::string();
    return pdf_dict_get_text_string(ctx, action, PDF_NAME(URI));
}

void WriteUri(fz_context* ctx, pdf_obj* link, const char* uri)
{
    pdf_obj* action = pdf_dict_put_dict(ctx, link, PDF_NAME(A), 2);
    pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(URI));
    // URIs are 7-bit ASCII byte strings, not text strings.
    pdf_dict_put_string(ctx, action, PDF_NAME(URI), uri, std::strlen(uri));
    pdf_dict_del(ctx, link, PDF_NAME(Dest));
}

std::string ReadLaunchPath(fz_context* ctx, pdf_obj* link)
{
    pdf_obj* action = pdf_dict_get(ctx, link, PDF_NAME(A));
    if (!pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(Launch)))
        return std::string();
    pdf_obj* file = pdf_dict_get(ctx, action, PDF_NAME(F));
    if (pdf_is_dict(ctx, file))
        file = pdf_dict_get(ctx, file, PDF_NAME(UF)) ? pdf_dict_get(ctx, file, PDF_NAME(UF))
                                                     : pdf_dict_get(ctx, file, PDF_NAME(F));
    return pdf_to_text_string(ctx, file);
}

void WriteLaunchPath(fz_context* ctx, pdf_obj* link, const char* path)
{
    pdf_obj* action = pdf_dict_put_dict(ctx, link, PDF_NAME(A), 2);
    pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(Launch));
    pdf_obj* file = pdf_dict_put_dict(ctx, action, PDF_NAME(F), 3);
    pdf_dict_put(ctx, file, PDF_NAME(Type), PDF_NAME(Filespec));
    pdf_dict_put_text_string(ctx, file, PDF_NAME(F), path);
    pdf_dict_put_text_string(ctx, file, PDF_NAME(UF), path);
    pdf_dict_del(ctx, link, PDF_NAME(Dest));
}

}  // namespace orvend::engine
