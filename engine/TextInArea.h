#pragma once
// Internal to the engine: the part of a text that can mark an area of the device.
//
// MuPDF's draw device looks every glyph of a text up in its glyph cache (a hash under a lock) and
// clips it to the device, wherever the glyph lies. A page's text is often one object that spans
// the whole page (TeX writes a page's text between one BT and ET), so each piece of a page went
// through every glyph of the page: of the four pieces of a paper's first screen, each took
// 1.2-1.5 ms, most of it on glyphs outside it. This gives the draw device only the glyphs whose
// bounds (as MuPDF bounds them when it records the page) come within reach of the area.
#include <mupdf/fitz.h>

#include <vector>

namespace orvend::engine {

class TextInArea {
public:
    // The glyphs of text, drawn with ctm, that may touch area (device pixels).
    TextInArea(fz_context* ctx, const fz_text* text, fz_matrix ctm, fz_irect area);
    TextInArea(const TextInArea&) = delete;
    TextInArea& operator=(const TextInArea&) = delete;

    // The text to draw: text itself when each of its glyphs may touch the area, nullptr when none
    // does, else a text of those that may. That one shares text's glyphs and fonts: it is only
    // read, while text and this object live, and never kept.
    const fz_text* Text() const { return m_result; }

private:
    void AddRun(const fz_text_span& span, int first, int count);

    std::vector<fz_text_span> m_spans;
    fz_text m_text{};
    const fz_text* m_result = nullptr;
};

}  // namespace orvend::engine
