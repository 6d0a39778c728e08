// Which annotations reach the paper under each choice of what to print.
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
