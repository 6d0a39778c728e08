/*
 * Reads and writes the action dictionary under a link's A key, for web addresses and for files to
 * launch. The readers check the action's type in S first and return an empty string for another
 * type or a missing action.
 */
#include "engine/LinkActions.h"

#include <cstring>

namespace orvend::engine {
std::string ReadUri(fz_context* ctx, pdf_obj* link)
{
    pdf_obj* action = pdf_dict_get(ctx, link, PDF_NAME(A));
    if (!pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(URI)))
        return std::string();
    return pdf_dict_get_text_string(ctx, action, PDF_NAME(URI));
}

void WriteUri(fz_context* ctx, pdf_obj* link, const char* uri)
{
    // Puts a fresh dictionary in place of any earlier action, so no keys of a launch action
    // remain; 2 is just its initial capacity.
    pdf_obj* action = pdf_dict_put_dict(ctx, link, PDF_NAME(A), 2);
    pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(URI));
    // URIs are 7-bit ASCII byte strings, not text strings.
    pdf_dict_put_string(ctx, action, PDF_NAME(URI), uri, std::strlen(uri));
    // A link may not carry both Dest and A, so the old destination has to go.
    pdf_dict_del(ctx, link, PDF_NAME(Dest));
}

std::string ReadLaunchPath(fz_context* ctx, pdf_obj* link)
{
    pdf_obj* action = pdf_dict_get(ctx, link, PDF_NAME(A));
    if (!pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(Launch)))
        return std::string();
    pdf_obj* file = pdf_dict_get(ctx, action, PDF_NAME(F));
    // F is either a plain string or a file specification dictionary; in a dictionary the Unicode
    // UF is preferred to F.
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
