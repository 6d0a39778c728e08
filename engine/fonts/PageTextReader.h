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
    bool inForm = false;  // drawn by a form XObject
    // Drawn by a form whose content cannot take the place of the form on the page (a group, under
    // optional content, nested too deep), so its text cannot be rewritten in the page's content.
    bool inSealedForm = false;
    bool vertical = false;  // vertical writing
};

// What one interpretation of a page saw: its text, and what the sources of its characters are
// found from (the glyphs drawn, the fonts of the page's resources and those the text was drawn
// in, held while it waits). The sources are found when first asked for, so that a reading made
// for its text alone (a search) costs little more than the text.
class PageTextReading {
public:
    PageTextReading();
    ~PageTextReading();  // on the thread that read it
    PageTextReading(const PageTextReading&) = delete;
    PageTextReading& operator=(const PageTextReading&) = delete;

    // Null when MuPDF failed.
    const std::shared_ptr<const TextLayout>& Layout() const { return m_layout; }
    // Parallel to the layout's characters; empty when the glyphs drawn could not be matched.
    std::shared_ptr<const std::vector<CharSource>> Sources();

private:
    friend std::shared_ptr<PageTextReading> ReadPageText(fz_context*, DocumentImpl&, PageImpl&);
    struct Pending;

    std::shared_ptr<const TextLayout> m_layout;
    std::shared_ptr<const std::vector<CharSource>> m_sources;
    std::unique_ptr<Pending> m_pending;  // until the sources are found
};

// Reads the page's text in one interpretation of its content; null only when out of memory.
std::shared_ptr<PageTextReading> ReadPageText(fz_context* ctx, DocumentImpl& document, PageImpl& page);

}  // namespace orvend::engine
