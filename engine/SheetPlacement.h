#pragma once
// Internal to the engine: where a page lands on a printer sheet. Sheet coordinates are points
// with the origin at the sheet's top-left corner, y down, as MuPDF runs a page.
#include <mupdf/fitz.h>

namespace orvend::engine {

// Maps the page as MuPDF runs it (bounds: its box after its own rotation, y down) onto cell,
// turned quarterTurns clockwise more, so that it fills the cell exactly. Throws for a page
// without area.
fz_matrix PlaceInCell(fz_context* ctx, fz_rect bounds, const fz_rect& cell, int quarterTurns);

// The part of cell that shows its page: all of it, or what lies inside clip (x, y, width,
// height) when clip has an area (a poster tile). Empty when nothing shows.
fz_rect VisiblePart(const fz_rect& cell, const float clip[4]);

}  // namespace orvend::engine

namespace orvend::engine {

// A line of black text (a poster tile's label) on device, its baseline starting at (x, y) in
// sheet space, size in points: MuPDF's Helvetica, with its fallback faces for characters
// Helvetica lacks. Throws on MuPDF errors.
void FillLabel(fz_context* ctx, fz_device* device, float x, float y, float size, const char* utf8);

}  // namespace orvend::engine
