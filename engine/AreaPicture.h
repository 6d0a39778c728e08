#pragma once
// Internal to the engine: a picture of an area of a page, for a converter that places it in
// another kind of document (a figure drawn with paths, an annotation as the page shows it).
#include <mupdf/fitz.h>

#include <functional>
#include <string>

namespace orvend::engine {

// The thinnest line such a picture or drawing draws, in points: one pixel of a screen at 96 dots
// per inch. Readers draw a line thinner than a pixel (a form's hairline field boxes, a table's
// 0.1-point rules) one pixel wide; drawn to its width into a picture and shown smaller again, it
// was a faint grey trace.
constexpr float kThinnestLinePoints = 72.0f / 96.0f;

// The rotation of that many quarter turns clockwise; any count, a negative one turning back.
fz_matrix QuarterTurns(int turns);

// The mapping of MuPDF's page space onto such a picture: about 150 dots per inch, at most 4000
// pixels a side, turned that many quarter turns clockwise.
fz_matrix AreaPictureMatrix(fz_rect area, int turns = 0);

// A transparent R, G, B pixmap with alpha of the area under that mapping; throws MuPDF errors.
fz_pixmap* NewAreaPicture(fz_context* ctx, fz_rect area, fz_matrix ctm);

// Writes a PNG of the area at path: draw draws onto the device under the mapping given (it may
// throw MuPDF errors). False, and no file, when it could not, or when inked is asked and nothing
// was drawn. Lines are drawn at least a screen's pixel (0.75 point) wide, as readers show hairlines.
// turns as AreaPictureMatrix's.
bool SaveAreaPicture(fz_context* ctx, fz_rect area, const std::string& path, bool inked,
                     const std::function<void(fz_device*, fz_matrix)>& draw, int turns = 0);

// Where an image drawn under ctm shows on a device: the rectangle it is drawn on within the device's
// clip; empty when less than a point of it shows either way.
fz_rect ShownPictureArea(fz_context* ctx, fz_device* device, fz_matrix ctm);

}  // namespace orvend::engine
