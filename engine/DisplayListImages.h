#pragma once
// Internal to the engine: what the images of recorded page content weigh.
#include <mupdf/fitz.h>

#include <cstdint>

namespace orvend::engine {

// Pixels (width × height, as stored in the file) of the largest image the content draws; 0 for
// content without images or when MuPDF fails. Walks the list once without drawing anything, within
// the work bound of the cookie when one is given (a walk cut short answers what it saw).
int64_t LargestImagePixels(fz_context* ctx, fz_display_list* list, fz_cookie* cookie = nullptr);

}  // namespace orvend::engine
