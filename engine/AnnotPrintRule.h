#pragma once
// Internal to the engine: whether one annotation of a page reaches the paper.
#include <mupdf/pdf.h>

namespace orvend::engine {

// PD_ShouldPrintAnnot for the annotation, and its optional content visible in print. What the
// screen never draws (a form field without a type or a name, an annotation marked no-view or
// invisible) does not print either.
bool AnnotPrints(fz_context* ctx, pdf_annot* annot, int what);

}  // namespace orvend::engine
