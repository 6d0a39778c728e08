#pragma once
// Internal to the engine: the actions of a link annotation's dictionary (a go-to destination, a
// web address, a file to launch), read and written in the forms ISO 32000 gives them. A link
// has one action: writing one removes the other. The functions may throw MuPDF errors.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>

#include "engine/IPD_Viewer.h"  // PD_Destination

namespace orvend::engine {

// The explicit destination of /Dest or of a GoTo action, named destinations looked up; false
// when the link has none that names a page of the document. A null coordinate reads as NaN.
bool ReadGoToDestination(fz_context* ctx, pdf_document* doc, pdf_obj* link, PD_Destination* out);
// False (nothing written) for an unknown kind or a page that is not in the document.
bool WriteGoToDestination(fz_context* ctx, pdf_document* doc, pdf_obj* link, const PD_Destination& destination);

// The address of a URI action ("" when the link has none).
std::string ReadUri(fz_context* ctx, pdf_obj* link);
void WriteUri(fz_context* ctx, pdf_obj* link, const char* uri);

// The file of a launch action ("" when the link has none).
std::string ReadLaunchPath(fz_context* ctx, pdf_obj* link);
void WriteLaunchPath(fz_context* ctx, pdf_obj* link, const char* path);

}  // namespace orvend::engine
