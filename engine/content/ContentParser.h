#pragma once
// Internal to the engine: reads a page's content stream into page objects.
//
// MuPDF's own interpreter tokenises the stream, looks up the resources and recovers from errors,
// so the objects are what MuPDF renders; our processor follows the graphics state through q/Q
// and cm and gives every painting operator an object carrying the state it is painted with.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <vector>

#include "engine/content/ContentState.h"

namespace orvend::engine::content {

struct ParseResult {
    std::vector<ObjectData> objects;
    int errors = 0;  // operators MuPDF skipped (missing resources, bad syntax)
    bool complete = false;  // false: the stream could not be read through, or had too many objects
    bool tooLarge = false;
};

// The most objects one page may have: a bound for hostile files (an object takes about half a
// kilobyte); the busiest real pages, detailed maps, stay below it.
constexpr size_t kMaxObjectsPerPage = 500'000;

// Reads the content of the page dictionary pageObj under cookie (the page work's: an abort stops
// the reading, and the caller then knows the objects are not all there). Never throws.
ParseResult ParsePageContent(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, fz_cookie* cookie);

}  // namespace orvend::engine::content
