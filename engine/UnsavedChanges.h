#pragma once
// Internal to the engine: whether a MuPDF document differs from the file it was read from.
#include <mupdf/pdf.h>

namespace orvend::engine {

// True when the document holds changes its file does not (pdf_has_unsaved_changes), and when
// MuPDF cannot tell: the callers then treat the document as changed, never as its file.
bool HasUnsavedChanges(fz_context* ctx, pdf_document* doc);

}  // namespace orvend::engine
