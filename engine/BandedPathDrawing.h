#pragma once
// Internal to the engine: a draw device that keeps a heavy path interruptible.
//
// MuPDF fills or strokes one path in one call and looks at the cookie only between calls, so a
// path of a few hundred thousand segments held a renderer for tens of seconds past its bound.
// This device draws such a path in horizontal bands, one rectangular clip each (MuPDF turns a
// rectangular clip into a scissor, so a band costs the path's flattening plus the band's own
// rows), and looks at the calling thread's work cookie (engine/BoundedWork) between bands.
// A text is drawn with only its glyphs that can reach the device's area (engine/TextInArea).
// Everything else is MuPDF's draw device as it is.
#include <mupdf/fitz.h>

namespace orvend::engine {

// A path with at least this many segments is drawn in bands.
constexpr int kBandedPathSegments = 4096;

// As fz_new_draw_device / fz_new_draw_device_with_bbox with an identity transform (bbox may be
// null).
fz_device* NewBoundedDrawDevice(fz_context* ctx, fz_pixmap* pixmap, const fz_irect* bbox = nullptr);

}  // namespace orvend::engine
