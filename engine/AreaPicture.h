#pragma once
// Internal to the engine: a picture of an area of a page, for a converter that places it in
// another kind of document (a figure drawn with paths, an annotation as the page shows it).
#include <mupdf/fitz.h>

namespace orvend::engine {

// The mapping of MuPDF's page space onto such a picture: about 150 dots per inch, at most 4000
// pixels a side, turned that many quarter turns clockwise.
fz_matrix AreaPictureMatrix(fz_rect area, int turns = 0);

// A transparent R, G, B pixmap with alpha of the area under that mapping; throws MuPDF errors.
fz_pixmap* NewAreaPicture(fz_context* ctx, fz_rect area, fz_matrix ctm);

// Where an image drawn under ctm shows on a device: the rectangle it is drawn on within the device's
// clip; empty when less than a point of it shows either way. The page's pictures and the figures
// painted over them are counted by it alike.
fz_rect ShownPictureArea(fz_context* ctx, fz_device* device, fz_matrix ctm);

}  // namespace orvend::engine
