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
    int showsWithoutFont = 0;  // text shown before any font was set (drawn by nobody)
};

// The most objects one page may have: a bound for hostile files (an object takes about half a
// kilobyte); the busiest real pages, detailed maps, stay below it.
constexpr size_t kMaxObjectsPerPage = 500'000;

// Reads the content of the page dictionary pageObj under cookie (the page work's: an abort stops
// the reading, and the caller then knows the objects are not all there). Never throws.
ParseResult ParsePageContent(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, fz_cookie* cookie);

// How deep in forms drawn by forms text may lie and still be opened up into the page's content.
constexpr int kMaxOpenedFormDepth = 4;

// Reads the content of the form XObject that the page object form draws as objects of the page
// (FormIsOpenable must hold): each starts from the state the form was drawn in, under the form's
// matrix and clipped by its box, exactly as the form's drawing paints it. Their text objects are
// numbered from firstTextObject on, after the page's own. Never throws.
ParseResult ParseFormContent(fz_context* ctx, pdf_document* doc, const ObjectData& form, int firstTextObject,
                             fz_cookie* cookie);

// Whether the form a page object draws can be replaced by its content: a form XObject that is
// not a transparency group and not under optional content, whose drawing is thus its content
// drawn in its place.
bool FormIsOpenable(fz_context* ctx, const ObjectData& form);

}  // namespace orvend::engine::content
