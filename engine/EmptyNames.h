#pragma once
// Internal to the engine: whether a save writes the empty name (`/` alone, legal PDF, seen as a
// dictionary key in real files). MuPDF's compact writer puts nothing between such a name and
// what follows it, so `/ 15 0 R` came out as `/15 0 R`: a key named "15" and a dictionary that
// every reader then parses differently. Its spaced-out form separates every name from the
// next token, so the creator writes with it when, and only when, an empty name is written.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace orvend::engine {

// True when an object that a save writes (with incremental set: only those it appends), or the
// trailer, holds an empty name anywhere in it. Objects MuPDF cannot read are passed over.
bool WritesEmptyName(fz_context* ctx, pdf_document* doc, bool incremental);

}  // namespace orvend::engine
