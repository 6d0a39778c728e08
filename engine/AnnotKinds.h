#pragma once
// Internal to the engine: the annotation kind numbers (PD_AnnotKind) against PDF subtypes and
// MuPDF's annotation types.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace orvend::engine {

// The kind of an annotation dictionary's /Subtype; PD_ANNOT_UNKNOWN for anything else.
int KindOfSubtype(fz_context* ctx, pdf_obj* subtype);
// The same for the subtype's name ("Square").
int KindOfSubtypeName(const char* name);

// MuPDF's type for a kind that IPD_AnnotList::CreateAnnot makes; -1 for other kinds.
int MuPdfTypeOfCreatableKind(int kind);

}  // namespace orvend::engine
