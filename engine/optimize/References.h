#pragma once
// Internal to the engine: the optimiser's passes that store what repeats once name the object
// they keep wherever a duplicate was named.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <functional>
#include <string>
#include <vector>

namespace orvend::engine::optimize {

// Object numbers to the number that replaces them: keptFor[n] is 0 for an object that stays
// itself. Every reference in every object and in the trailer to a replaced number then names its
// replacement. One walk over the objects, each reference looked up in the table: linear in the
// file's size. stop is asked between objects; true ends the walk (the document is then only
// partly redirected, which the caller must not save). Returns false when stopped.
bool RedirectReferences(fz_context* ctx, pdf_document* doc, const std::vector<int>& keptFor,
                        const std::function<bool()>& stop);

// Prints obj as the saved file would hold it (references as "n 0 R").
std::string PrintedObject(fz_context* ctx, pdf_obj* obj);

}  // namespace orvend::engine::optimize
