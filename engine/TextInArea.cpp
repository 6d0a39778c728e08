#include "engine/TextInArea.h"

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

}  // namespace

TextInArea::TextInArea(fz_context* ctx, const fz_text* text, fz_matrix ctm, fz_irect area)
{
    const fz_rect reach = fz_rect_from_irect(area);
    bool dropped = false;
    for (const fz_text_span* span = text->head; span; span = span->next) {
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
