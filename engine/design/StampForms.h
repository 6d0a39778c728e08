#pragma once
// Internal to the engine: the form XObjects that page-design stamps draw. Each form is marked
// with /OrvendStamp and its kind, so that it is recognised on a page again.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fonts/FontImpl.h"

namespace orvend::engine {
class FontRegistry;
}

namespace orvend::engine::design {

// One line of text to lay out: its font (characters the font cannot show take an installed face
// that can), size and colour.
struct TextLine {
    std::string text;  // UTF-8
    FontPtr font;
    float size = 12;
    uint32_t argb = 0xFF000000;
};

// The width, ascent and descent (negative) of a laid-out line, in points.
struct LineBox {
    float width = 0, ascent = 0, descent = 0;
};

// Measures a line as it will be written.
LineBox MeasureLine(FontRegistry& registry, const TextLine& line);

// A placed line: its baseline origin in the form's space.
struct PlacedLine {
    TextLine line;
    float x = 0, y = 0;
};

// A form of the given bounding box drawing the lines (fonts embedded as subsets) with the
// opacity. Returns a new indirect reference; throws MuPDF errors.
pdf_obj* NewTextForm(fz_context* ctx, pdf_document* doc, FontRegistry& registry, int kind, fz_rect bbox,
                     const std::vector<PlacedLine>& lines, float opacity);

// A form filling the box with a colour (0x00BBGGRR) at the opacity; null when it cannot be made.
pdf_obj* NewColorForm(fz_context* ctx, pdf_document* doc, int kind, fz_rect box, int colorref, float opacity);

// A form of width x height points showing the image file (its natural size in points comes back
// through width and height). Null when the file is no readable image.
pdf_obj* NewImageForm(fz_context* ctx, pdf_document* doc, int kind, const std::string& path, float opacity,
                      float* width, float* height);

// A form showing page `page` (zero-based) of the PDF file, opened with password; its size in
// points comes back through width and height. Null when the file or page cannot be read.
pdf_obj* NewPdfPageForm(fz_context* ctx, pdf_document* doc, int kind, const std::string& path,
                        const std::string& password, int page, float opacity, float* width, float* height);

}  // namespace orvend::engine::design
