#pragma once
// Internal to the engine: the page side of page-design stamps. A stamp is a content stream of its
// own in the page's /Contents array that draws one form XObject; both carry the key
// /OrvendStamp naming their kind, so they are found and removed by kind without touching the
// page's own streams. Stamps in front of the page are preceded by a guard pair (a "q" stream
// before the page's own content and a "Q" stream after it) so that whatever state the page's
// content leaves behind does not reach them.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>

namespace orvend::engine::design {

// The name an element kind is marked with ("Background", "Watermark", "HeaderFooter", "Bates").
const char* KindMarker(int kind);

// Non-zero when the page dictionary carries a stamp of the kind.
bool PageHasStamp(fz_context* ctx, pdf_obj* pageObj, int kind);

// Adds a stamp drawing the form (an indirect reference, borrowed) through matrix, in front of or
// behind the page's content, optionally inside the optional-content group ocg (borrowed, may be
// null). Throws MuPDF errors.
void AddStamp(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, int kind, pdf_obj* form, fz_matrix matrix,
              bool onTop, pdf_obj* ocg);

// Draws the form (an indirect reference, borrowed) through matrix over the page's content as part
// of that content: unmarked, removing stamps leaves it. The content before it is wrapped in q/Q so
// that the state it leaves behind does not reach the form. Throws MuPDF errors.
void AddFormOverContent(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, pdf_obj* form, fz_matrix matrix);

// Removes every stamp of the kind (and the guard pair when no stamp in front is left); true when
// something was removed. Throws MuPDF errors.
bool RemoveStamps(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, int kind);

}  // namespace orvend::engine::design
