/*
 * Path geometry, equality tests and shared starting values for the page object types. Transformed
 * and Bounds walk a path's ops and coords in step, with OperandCount saying how many numbers an
 * operator takes, and both stop at the first operator whose numbers run out. The comparisons are
 * exact, so values that differ by rounding count as different. The three functions at the end each
 * hand out one shared, unchanging instance.
 */
#include "engine/content/ContentState.h"

#include <cstring>

namespace orvend::engine::content {
namespace {

bool SameMatrix(const fz_matrix& a, const fz_matrix& b)
{
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e && a.f == b.f;
}

// Closing a path ('h') takes no numbers, and an unknown operator is treated the same way, so the
// walkers pass over it without moving through coords.
int OperandCount(char op)
{
    switch (op) {
    case 'm':
    case 'l': return 2;
    case 'c': return 6;
    case 'v':
    case 'y':
    case 'r': return 4;
    default: return 0;
    }
}

void AddPoint(fz_rect& box, bool& any, const fz_matrix& m, float x, float y)
{
    const fz_point p = fz_transform_point_xy(x, y, m);
    // The first point replaces the box instead of extending it, so the value box started with
    // cannot pull the result towards itself.
    if (!any) {
        box = {p.x, p.y, p.x, p.y};
        any = true;
        return;
    }
    box = fz_include_point_in_rect(box, p);
}

}  // namespace

PathData PathData::Transformed(const fz_matrix& m) const
{
    const bool axisAligned = m.b == 0 && m.c == 0;
    PathData out;
    out.ops.reserve(ops.size());
    out.coords.reserve(coords.size());
    size_t k = 0;
    for (char op : ops) {
        const int n = OperandCount(op);
        if (k + n > coords.size())
            break;
        const float* c = &coords[k];
        k += n;
        if (op == 'r' && !axisAligned) {
            // A turned rectangle is no rectangle any more: write its four corners.
            const fz_point p0 = fz_transform_point_xy(c[0], c[1], m);
            const fz_point p1 = fz_transform_point_xy(c[0] + c[2], c[1], m);
            const fz_point p2 = fz_transform_point_xy(c[0] + c[2], c[1] + c[3], m);
            const fz_point p3 = fz_transform_point_xy(c[0], c[1] + c[3], m);
            out.ops.insert(out.ops.end(), {'m', 'l', 'l', 'l', 'h'});
            out.coords.insert(out.coords.end(), {p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y});
            continue;
        }
        out.ops.push_back(op);
        // Width and height are lengths, so they are scaled but not moved: 0 0 10 20 under scale 2
        // 3 and shift 5 5 becomes 5 5 20 60.
        if (op == 'r') {
            const fz_point p = fz_transform_point_xy(c[0], c[1], m);
            out.coords.insert(out.coords.end(), {p.x, p.y, c[2] * m.a, c[3] * m.d});
            continue;
        }
        for (int i = 0; i < n; i += 2) {
            const fz_point p = fz_transform_point_xy(c[i], c[i + 1], m);
            out.coords.push_back(p.x);
            out.coords.push_back(p.y);
        }
    }
    return out;
}

// Curves lie within the hull of their control points, so the box encloses them but may be larger
// than the drawn shape. Line width is not counted.
fz_rect PathData::Bounds(const fz_matrix& m) const
{
    fz_rect box = fz_empty_rect;
    bool any = false;
    size_t k = 0;
    for (char op : ops) {
        const int n = OperandCount(op);
        if (k + n > coords.size())
            break;
        const float* c = &coords[k];
        k += n;
        if (op == 'r') {
            AddPoint(box, any, m, c[0], c[1]);
            AddPoint(box, any, m, c[0] + c[2], c[1]);
            AddPoint(box, any, m, c[0] + c[2], c[1] + c[3]);
            AddPoint(box, any, m, c[0], c[1] + c[3]);
            continue;
        }
        for (int i = 0; i < n; i += 2)
            AddPoint(box, any, m, c[i], c[i + 1]);
    }
    return any ? box : fz_empty_rect;
}

bool ExtGState::operator==(const ExtGState& other) const
{
    // The CTM places nothing but the soft mask, so without a mask two applications under different
    // CTMs are equal.
    return gs == other.gs && softMask == other.softMask && (!softMask || SameMatrix(ctm, other.ctm));
}

bool TextParams::operator==(const TextParams& other) const
{
    return font == other.font && desc == other.desc && size == other.size && charSpace == other.charSpace &&
        wordSpace == other.wordSpace && scale == other.scale && rise == other.rise && render == other.render;
}

std::shared_ptr<const GraphicsParams> DefaultParams()
{
    // Made on the first call; later callers get the same pointer, which lets sharing be recognised
    // without comparing contents.
    static const auto params = std::make_shared<const GraphicsParams>();
    return params;
}

std::shared_ptr<const ClipList> NoClips()
{
    static const auto clips = std::make_shared<const ClipList>();
    return clips;
}

std::shared_ptr<const MarkList> NoMarks()
{
    static const auto marks = std::make_shared<const MarkList>();
    return marks;
}

}  // namespace orvend::engine::content
