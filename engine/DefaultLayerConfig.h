#pragma once
// Internal to the engine: which optional-content groups are on when a document is opened.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace orvend::engine {

// Turns each optional-content group on or off as the document's default configuration (/D)
// says. MuPDF 1.21 starts from the first of the other configurations (/Configs) when there are
// any, so a group off by default but on in another configuration was drawn, where other readers
// hide it. Nothing in the file changes. Never throws; a broken configuration changes nothing.
void UseDefaultLayerConfig(fz_context* ctx, pdf_document* doc);

}  // namespace orvend::engine
