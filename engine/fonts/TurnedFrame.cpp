#include "engine/fonts/TurnedFrame.h"

#include <algorithm>

namespace orvend::engine {
namespace {

// One quarter turn clockwise as the page is shown (y up): (x, y) to (y, -x); and back.
PointF Clockwise(PointF p)
{
    return PointF{p.y, -p.x};
}

PointF Anticlockwise(PointF p)
{
    return PointF{-p.y, p.x};
}

FloatRect Bounds(PointF a, PointF b)
{
    return FloatRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// A text matrix without its translation (row vectors, as PDF writes it) followed by the turn:
// its rows turn as vectors do.
void TurnMatrix(float& a, float& b, float& c, float& d, PointF (*turn)(PointF), int times)
{
    for (int i = 0; i < times; ++i) {
        const PointF row1 = turn(PointF{a, b});
        const PointF row2 = turn(PointF{c, d});
        a = row1.x, b = row1.y, c = row2.x, d = row2.y;
    }
}

}  // namespace

PointF TurnedFrame::ToFrame(PointF p) const
{
    for (int i = 0; i < m_turns; ++i)
        p = Clockwise(p);
    return p;
}

PointF TurnedFrame::ToPage(PointF p) const
{
    for (int i = 0; i < m_turns; ++i)
        p = Anticlockwise(p);
    return p;
}

FloatRect TurnedFrame::ToFrame(const FloatRect& r) const
{
    return Bounds(ToFrame(PointF{r.left, r.bottom}), ToFrame(PointF{r.right, r.top}));
}

FloatRect TurnedFrame::ToPage(const FloatRect& r) const
{
    return Bounds(ToPage(PointF{r.left, r.bottom}), ToPage(PointF{r.right, r.top}));
}

TextLayout TurnedFrame::Turn(const TextLayout& layout) const
{
    TextLayout turned = layout;
    for (TextChar& ch : turned.chars)
        ch.box = ToFrame(ch.box);
    for (TextLine& line : turned.lines) {
        line.box = ToFrame(line.box);
        line.direction = ToFrame(line.direction);
    }
    for (TextBlock& block : turned.blocks)
        block.box = ToFrame(block.box);
    return turned;
}

std::vector<CharSource> TurnedFrame::Turn(const std::vector<CharSource>& sources) const
{
    std::vector<CharSource> turned = sources;
    for (CharSource& source : turned) {
        source.origin = ToFrame(source.origin);
        TurnMatrix(source.a, source.b, source.c, source.d, Clockwise, m_turns);
    }
    return turned;
}

TextFragment TurnedFrame::ToPage(TextFragment fragment) const
{
    for (GlyphRun& run : fragment.runs) {
        run.origin = ToPage(run.origin);
        TurnMatrix(run.a, run.b, run.c, run.d, Anticlockwise, m_turns);
    }
    for (FilledRect& rule : fragment.rules)
        rule.rect = ToPage(rule.rect);
    return fragment;
}

}  // namespace orvend::engine
