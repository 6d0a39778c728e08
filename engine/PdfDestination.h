#pragma once
// Internal to the engine: reading and writing the destination of an outline item (and any
// dictionary that leads somewhere the same way: /Dest, or a GoTo action's /D).
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "engine/IPD_Viewer.h"  // PD_Destination

namespace orvend::engine {

// The destination dict leads to: its /Dest, else the /D of its GoTo action; a named destination
// is looked up, a destination dictionary's /D taken. The page may be a page object or (as some
// writers put it) a page number. A null coordinate reads as NaN. False when it leads nowhere in
// doc.
bool ReadDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dict, PD_Destination* out);

// Writes the destination into dict as an explicit /Dest array and removes any /A action. False
// (dict unchanged) for a page outside doc or an unknown kind. Throws MuPDF errors.
bool WriteDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dict, const PD_Destination& destination);

}  // namespace orvend::engine
