/*
 * Translates between PDF subtype names, the engine's annotation kinds and MuPDF's types through
 * one constant table. Reading goes from subtype to kind, creation from kind to MuPDF type, both by
 * linear search with a fallback when no row matches.
 */
#include "engine/AnnotKinds.h"

#include <cstring>
#include <iterator>

#include "engine/IPD_Annot.h"

namespace orvend::engine {
namespace {

struct KindRow {
    int kind;
    const char* subtype;
    int mupdfType;  // -1: not made by CreateAnnot
};

// A row with -1 still matters for reading: "Stamp" is recognised as PD_ANNOT_STAMP, yet asking for
// its creatable type gives -1.
constexpr KindRow kKinds[] = {
    {PD_ANNOT_TEXT, "Text", PDF_ANNOT_TEXT},
    {PD_ANNOT_LINK, "Link", PDF_ANNOT_LINK},
    {PD_ANNOT_FREE_TEXT, "FreeText", PDF_ANNOT_FREE_TEXT},
    {PD_ANNOT_LINE, "Line", PDF_ANNOT_LINE},
    {PD_ANNOT_SQUARE, "Square", PDF_ANNOT_SQUARE},
    {PD_ANNOT_CIRCLE, "Circle", PDF_ANNOT_CIRCLE},
    {PD_ANNOT_POLYGON, "Polygon", PDF_ANNOT_POLYGON},
    {PD_ANNOT_POLYLINE, "PolyLine", PDF_ANNOT_POLY_LINE},
    {PD_ANNOT_INK, "Ink", PDF_ANNOT_INK},
    {PD_ANNOT_HIGHLIGHT, "Highlight", PDF_ANNOT_HIGHLIGHT},
    {PD_ANNOT_UNDERLINE, "Underline", PDF_ANNOT_UNDERLINE},
    {PD_ANNOT_SQUIGGLY, "Squiggly", PDF_ANNOT_SQUIGGLY},
    {PD_ANNOT_STRIKE_OUT, "StrikeOut", PDF_ANNOT_STRIKE_OUT},
    {PD_ANNOT_CARET, "Caret", PDF_ANNOT_CARET},
    {PD_ANNOT_STAMP, "Stamp", -1},
    {PD_ANNOT_POPUP, "Popup", PDF_ANNOT_POPUP},
    {PD_ANNOT_FILE_ATTACHMENT, "FileAttachment", -1},
    {PD_ANNOT_SOUND, "Sound", -1},
    {PD_ANNOT_MOVIE, "Movie", -1},
    {PD_ANNOT_WIDGET, "Widget", -1},
    {PD_ANNOT_SCREEN, "Screen", -1},
    {PD_ANNOT_TRAP_NET, "TrapNet", -1},
    {PD_ANNOT_PRINTER_MARK, "PrinterMark", -1},
    {PD_ANNOT_WATERMARK, "Watermark", -1},
    {PD_ANNOT_3D, "3D", -1},
};

}  // namespace

int KindOfSubtype(fz_context* ctx, pdf_obj* subtype)
{
    // pdf_to_name yields an empty string, not null, for a missing or non-name object; no row
    // matches it, so the result is PD_ANNOT_UNKNOWN.
    return KindOfSubtypeName(pdf_to_name(ctx, subtype));
}

int KindOfSubtypeName(const char* name)
{
    if (!name)
        return PD_ANNOT_UNKNOWN;
    // The match is exact and case-sensitive, as PDF names are: "square" finds nothing.
    for (const KindRow& row : kKinds)
        if (std::strcmp(row.subtype, name) == 0)
            return row.kind;
    return PD_ANNOT_UNKNOWN;
}

int MuPdfTypeOfCreatableKind(int kind)
{
    // Compare the result with -1, not zero, because PDF_ANNOT_TEXT is 0.
    for (const KindRow& row : kKinds)
        if (row.kind == kind)
            return row.mupdfType;
    return -1;
}

}  // namespace orvend::engine
