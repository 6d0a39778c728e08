#include "engine/TextInArea.h"

#include <algorithm>
#include <optional>

namespace orvend::engine {
namespace {

// Beyond its bounds a glyph may reach a pixel further for the glyph cache's positioning (as
// MuPDF widens a text's bounds) and another for anti-aliasing.
constexpr float kReachPixels = 2.0f;

bool MayTouch(fz_context* ctx, const fz_text_span& span, const fz_text_item& item, fz_matrix ctm, fz_rect area)
{
    fz_matrix glyphToPage = span.trm;
    glyphToPage.e = item.x;
    glyphToPage.f = item.y;
    const fz_rect bounds = fz_bound_glyph(ctx, span.font, item.gid, fz_concat(glyphToPage, ctm));
    // Bounds that are not a plain rectangle (infinite, or not a number) are not trusted.
    if (!(bounds.x0 <= bounds.x1 && bounds.y0 <= bounds.y1) || fz_is_infinite_rect(bounds))
        return true;
    return bounds.x1 + kReachPixels > area.x0 && bounds.x0 - kReachPixels < area.x1 &&
        bounds.y1 + kReachPixels > area.y0 && bounds.y0 - kReachPixels < area.y1;
}

// Where the span's glyphs can reach on the device, from the font's bounds (all its glyphs') around
// the span's origins; nullopt when the font gives no usable bounds. Only ever used to keep a whole
// span: a font whose bounds are too small keeps glyphs that do reach the area, never drops them.
std::optional<fz_rect> SpanReach(fz_context* ctx, const fz_text_span& span, fz_matrix ctm)
{
    const fz_rect font = fz_font_bbox(ctx, span.font);
    if (fz_is_empty_rect(font) || fz_is_infinite_rect(font))
        return std::nullopt;
    if (span.len <= 0)
        return std::nullopt;
    fz_rect origins{span.items[0].x, span.items[0].y, span.items[0].x, span.items[0].y};
    for (int i = 1; i < span.len; ++i) {
        origins.x0 = std::min(origins.x0, span.items[i].x);
        origins.x1 = std::max(origins.x1, span.items[i].x);
        origins.y0 = std::min(origins.y0, span.items[i].y);
        origins.y1 = std::max(origins.y1, span.items[i].y);
    }
    const fz_rect glyph = fz_transform_rect(font, fz_make_matrix(span.trm.a, span.trm.b, span.trm.c, span.trm.d, 0, 0));
    const fz_rect reach{origins.x0 + glyph.x0, origins.y0 + glyph.y0, origins.x1 + glyph.x1, origins.y1 + glyph.y1};
    return fz_transform_rect(reach, ctm);
}

bool Inside(fz_rect inner, fz_rect outer)
{
    return inner.x0 - kReachPixels >= outer.x0 && inner.y0 - kReachPixels >= outer.y0 &&
        inner.x1 + kReachPixels <= outer.x1 && inner.y1 + kReachPixels <= outer.y1;
}

}  // namespace

TextInArea::TextInArea(fz_context* ctx, const fz_text* text, fz_matrix ctm, fz_irect area)
{
    const fz_rect reach = fz_rect_from_irect(area);
    bool dropped = false;
    for (const fz_text_span* span = text->head; span; span = span->next) {
        // A span wholly inside (most of them, drawing a whole page) is kept without a look at
        // each of its glyphs.
        if (const std::optional<fz_rect> spanReach = SpanReach(ctx, *span, ctm); spanReach && Inside(*spanReach, reach)) {
            AddRun(*span, 0, span->len);
            continue;
        }
        int runStart = -1;
        for (int i = 0; i < span->len; ++i) {
            // A glyph MuPDF would not draw (no glyph id) is left out as any other.
            const bool keep = span->items[i].gid >= 0 && MayTouch(ctx, *span, span->items[i], ctm, reach);
            dropped = dropped || !keep;
            if (keep && runStart < 0)
                runStart = i;
            if (!keep && runStart >= 0) {
                AddRun(*span, runStart, i - runStart);
                runStart = -1;
            }
        }
        if (runStart >= 0)
            AddRun(*span, runStart, span->len - runStart);
    }
    if (!dropped) {
        m_result = text;
        return;
    }
    if (m_spans.empty())
        return;
    for (size_t i = 0; i + 1 < m_spans.size(); ++i)
        m_spans[i].next = &m_spans[i + 1];
    m_spans.back().next = nullptr;
    m_text.refs = 1;
    m_text.head = &m_spans.front();
    m_text.tail = &m_spans.back();
    m_result = &m_text;
}

void TextInArea::AddRun(const fz_text_span& span, int first, int count)
{
    fz_text_span run = span;
    run.items = span.items + first;
    run.len = run.cap = count;
    run.next = nullptr;
    m_spans.push_back(run);
}

}  // namespace orvend::engine
