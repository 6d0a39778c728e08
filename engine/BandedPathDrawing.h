#pragma once
// Internal to the engine: a draw device that keeps a heavy path interruptible.
//
// MuPDF fills or strokes one path in one call and looks at the cookie only between calls, so a
// path of a few hundred thousand segments held a renderer for tens of seconds past its bound.
// This device draws such a path in horizontal bands, one rectangular clip each (MuPDF turns a
// rectangular clip into a scissor, so a band costs the path's flattening plus the band's own
// rows), and looks at the calling thread's work cookie (engine/BoundedWork) between bands.
// A text is drawn with only its glyphs that can reach the device's area (engine/TextInArea).
// Into B, G, R pixels, a transparency group in RGB may be drawn in the pixels' order (RgbGroups).
// Everything else is MuPDF's draw device as it is.
#include <mupdf/fitz.h>

namespace orvend::engine {

// A path with at least this many segments is drawn in bands.
constexpr int kBandedPathSegments = 4096;

// How a device drawing into B, G, R pixels draws a transparency group whose blending space is
// RGB (a page group, as word processors write on every page). MuPDF draws the group in R, G, B
// and converts it pixel by pixel when it ends: nearly a fifth of the time of drawing a book with
// such pages at 96 dpi. RGB and BGR are one space in two byte orders: drawn in the pixels' order, the group
// gives the same bytes without the conversion, provided nothing is blended into it by a
// non-separable mode (hue, saturation, colour, luminosity), which MuPDF computes on the bytes in
// R, G, B order. The caller that knows the list holds none asks for InPixelOrder.
enum class RgbGroups { AsMuPdf, InPixelOrder };

// As fz_new_draw_device / fz_new_draw_device_with_bbox with an identity transform (bbox may be
// null).
fz_device* NewBoundedDrawDevice(fz_context* ctx, fz_pixmap* pixmap, const fz_irect* bbox = nullptr,
                                RgbGroups rgbGroups = RgbGroups::AsMuPdf);

}  // namespace orvend::engine
