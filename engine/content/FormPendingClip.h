#pragma once
// Internal to the engine: the clip a form XObject leaves pending when it ends.
//
// A clip operator (W, W*) takes effect at the next painting operator. MuPDF, Poppler and
// Ghostscript keep one that no painting operator has taken yet when a form ends, outside the
// form's own state, and apply it to the next path the page paints (a form of real files ends in
// "Q W"). The page's objects must carry that clip, or a rewritten page shows what it hid.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace orvend::engine::content {

// 0 when the form leaves no clip pending (or cannot be read), 1 a nonzero clip, 2 an even-odd
// one; forms drawn by the form are followed, to a bounded depth. outer: the resources of the
// content that draws the form (a form without resources of its own uses them).
int PendingClipAfterForm(fz_context* ctx, pdf_document* doc, pdf_obj* form, pdf_obj* outer);

}  // namespace orvend::engine::content
