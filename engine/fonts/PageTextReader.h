#pragma once
// Internal to the engine: the text of a page together with where each character came from: the
// font of the page's resources, the glyph drawn, the text matrix, colour and rendering mode. The
// paragraphs built from it can rewrite the page's own text with its own codes.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>
#include <vector>

#include "engine/TextLayout.h"
#include "engine/fonts/FontImpl.h"
#include "engine/fonts/TextFragment.h"

namespace orvend::engine {

class DocumentImpl;
class PageImpl;

struct CharSource {
    FontPtr font;  // null: a font the page's resources do not name (or a line end)
    int glyph = -1;  // the glyph drawn; -1 when none was (an inferred space, a ligature's later letter)
    bool joined = false;  // a later letter of a glyph drawn for several characters
    float size = 0;  // points
    // The text matrix in page space without translation, divided by the size ((1, 0, 0, 1) upright).
    float a = 1, b = 0, c = 0, d = 1;
    PointF origin;  // baseline start in page space
    uint32_t argb = 0xFF000000;
    RenderMode mode = RenderMode::Fill;
    bool clip = false;  // drawn as a clipping path (rendering modes 4 to 7)
    bool inForm = false;  // its font is named only by a form XObject's resources
    bool vertical = false;  // vertical writing
};

struct PageText {
    std::shared_ptr<const TextLayout> layout;
    std::vector<CharSource> sources;  // parallel to layout->chars
};

// Reads the page's text and its sources; null layout when MuPDF fails. The page is parsed
// first when it is not.
PageText ReadPageText(fz_context* ctx, DocumentImpl& document, PageImpl& page);

}  // namespace orvend::engine
