#pragma once
// Internal to the engine: the actions of a link annotation's dictionary (a web address, a file to
// launch), read and written in the forms ISO 32000 gives them; its go-to destination is read and
// written by engine/PdfDestination, as bookmarks' are. A link has one action: writing one removes
// the other. The functions may throw MuPDF errors.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>

namespace orvend::engine {

// The address of a URI action ("" when the link has none).
std::string ReadUri(fz_context* ctx, pdf_obj* link);
void WriteUri(fz_context* ctx, pdf_obj* link, const char* uri);

// The file of a launch action ("" when the link has none).
std::string ReadLaunchPath(fz_context* ctx, pdf_obj* link);
void WriteLaunchPath(fz_context* ctx, pdf_obj* link, const char* path);

}  // namespace orvend::engine
