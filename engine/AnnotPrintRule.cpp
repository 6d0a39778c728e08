// Which annotations reach the paper under each choice of what to print.
#include "engine/AnnotPrintRule.h"

#include "engine/AnnotKinds.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_SheetWriter.h"

namespace {

// Annotations that are part of the document rather than remarks on it: they print with the
// document under every choice but "form fields only".
bool BelongsToDocument(int kind)
{
    switch (kind) {
    case PD_ANNOT_LINK:
    case PD_ANNOT_MOVIE:
    case PD_ANNOT_WIDGET:
    case PD_ANNOT_SCREEN:
    case PD_ANNOT_TRAP_NET:
    case PD_ANNOT_PRINTER_MARK:
    case PD_ANNOT_WATERMARK:
    case PD_ANNOT_3D: return true;
    default: return false;
    }
}

}  // namespace

bool PD_ShouldPrintAnnot(int kind, int flags, int what)
{
    if (!(flags & PD_ANNOT_FLAG_PRINT) || (flags & PD_ANNOT_FLAG_HIDDEN))
        return false;
    // A sticky note is a remark for the screen: its icon never prints.
    if (kind == PD_ANNOT_TEXT)
        return false;
    if (what == PD_PRINT_FORM_FIELDS_ONLY)
        return kind == PD_ANNOT_WIDGET;
    if (BelongsToDocument(kind))
        return true;
    switch (what) {
    case PD_PRINT_DOCUMENT_AND_MARKUPS: return true;
    case PD_PRINT_DOCUMENT_AND_STAMPS: return kind == PD_ANNOT_STAMP;
    default: return false;
    }
}

namespace orvend::engine {

bool AnnotPrints(fz_context* ctx, pdf_annot* annot, int what)
{
    pdf_obj* obj = pdf_annot_obj(ctx, annot);
    const int kind = KindOfSubtype(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Subtype)));
    const int flags = pdf_annot_flags(ctx, annot);
    if (!PD_ShouldPrintAnnot(kind, flags, what))
        return false;
    // The preview draws annotations as the screen does, which leaves these out; the paper shows
    // what the preview shows.
    if (flags & (PDF_ANNOT_IS_NO_VIEW | PDF_ANNOT_IS_INVISIBLE))
        return false;
    if (kind == PD_ANNOT_WIDGET &&
        (!pdf_dict_get_inheritable(ctx, obj, PDF_NAME(FT)) || !pdf_dict_get_inheritable(ctx, obj, PDF_NAME(T))))
        return false;
    pdf_obj* group = pdf_dict_get(ctx, obj, PDF_NAME(OC));
    return !group || !pdf_is_ocg_hidden(ctx, pdf_annot_page(ctx, annot)->doc, nullptr, "Print", group);
}

}  // namespace orvend::engine
