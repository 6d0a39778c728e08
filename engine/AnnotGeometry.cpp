/*
 * Moves coordinates between annotation dictionaries and point lists, tests whether a pointer hits
 * an annotation, and cuts ink strokes. The annotation's kind decides which entry holds its points,
 * and the corners of Rect stand in for kinds without one. PairsOf and NumberArray convert between
 * the flat number arrays of the PDF and PointF lists, and the writers also fit Rect around the
 * points they store. Erasing runs from ReadInkStrokes through EraseFromStrokes, which knows
 * nothing of MuPDF, to WriteInkStrokes. No state is kept between calls.
 */
#include "engine/AnnotGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/IPD_Annot.h"

namespace orvend::engine {
namespace {

// Extra reach around thin strokes so that a pointer need not hit a hairline exactly.
constexpr float kStrokeTolerance = 3.0f;

// The loop stops at the last full pair, so an odd trailing number is dropped: five numbers give
// two points. MuPDF reports length 0 for null or a non-array, which yields an empty list.
std::vector<PointF> PairsOf(fz_context* ctx, pdf_obj* array)
{
    std::vector<PointF> points;
    const int n = pdf_array_len(ctx, array);
    for (int i = 0; i + 1 < n; i += 2)
        points.push_back({pdf_array_get_real(ctx, array, i), pdf_array_get_real(ctx, array, i + 1)});
    return points;
}

// The caller owns the returned reference; the callers here pass it straight to a _drop function,
// which takes it over.
pdf_obj* NumberArray(fz_context* ctx, pdf_document* doc, const std::vector<PointF>& points)
{
    pdf_obj* array = pdf_new_array(ctx, doc, static_cast<int>(points.size() * 2));
    for (const PointF& p : points) {
        pdf_array_push_real(ctx, array, p.x);
        pdf_array_push_real(ctx, array, p.y);
    }
    return array;
}

// Relies on the markup kinds being numbered consecutively from highlight to strike-out; a kind
// inserted between them would be treated as having quad points.
bool IsQuadKind(int kind)
{
    return kind >= PD_ANNOT_HIGHLIGHT && kind <= PD_ANNOT_STRIKE_OUT;
}
bool IsVertexKind(int kind)
{
    return kind == PD_ANNOT_POLYGON || kind == PD_ANNOT_POLYLINE;
}

// The box is upright, so a slanted quad is represented by the rectangle around its corners.
fz_rect BoundsOf(const std::vector<PointF>& points)
{
    fz_rect box = fz_empty_rect;
    for (const PointF& p : points)
        box = fz_include_point_in_rect(box, fz_make_point(p.x, p.y));
    return box;
}

// Rewrites the array in place. Both old coordinates are read before either is replaced, since map
// needs them together. A missing entry arrives as null with length 0, which lets MapAnnotGeometry
// try its keys whatever the kind.
void MapPairsEntry(fz_context* ctx, pdf_obj* array, const std::function<PointF(PointF)>& map)
{
    const int n = pdf_array_len(ctx, array);
    for (int i = 0; i + 1 < n; i += 2) {
        const PointF p = map({pdf_array_get_real(ctx, array, i), pdf_array_get_real(ctx, array, i + 1)});
        pdf_array_put_drop(ctx, array, i, pdf_new_real(ctx, p.x));
        pdf_array_put_drop(ctx, array, i + 1, pdf_new_real(ctx, p.y));
    }
}

// Projects p onto the line through a and b and clamps the fraction t, so that beyond an end the
// distance is measured to that end. For a = (0, 0), b = (10, 0) and p = (13, 4), t is 1.3, becomes
// 1, and the result is hypot(3, 4) = 5.
float DistanceToSegment(PointF p, PointF a, PointF b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    // Coinciding ends give no direction to project on; t = 0 avoids the division by zero and
    // measures to a.
    float t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A single point forms no segment and is tested as a dot; an empty list is never hit. The closing
// edge is tested from three points on, because with two it would be the same segment again.
bool NearPolyline(const std::vector<PointF>& points, PointF p, float reach, bool closed)
{
    if (points.size() == 1)
        return std::hypot(p.x - points[0].x, p.y - points[0].y) <= reach;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (DistanceToSegment(p, points[i], points[i + 1]) <= reach)
            return true;
    return closed && points.size() > 2 && DistanceToSegment(p, points.back(), points.front()) <= reach;
}

// Even-odd rule: a ray from p towards greater x flips the answer at each edge it crosses, so a
// region enclosed twice counts as outside.
bool InsidePolygon(const std::vector<PointF>& points, PointF p)
{
    bool inside = false;
    // j trails i and starts at the last vertex, which brings in the closing edge.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const PointF a = points[i], b = points[j];
        // The first test accepts only edges with ends on different sides of p.y. That rules out
        // horizontal edges, so the division never sees a zero height.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

bool Contains(const FloatRect& r, PointF p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.bottom && p.y <= r.top;
}

// The part [enter, leave] of the segment a → b (as fractions of it) that lies inside the
// rectangle, edges included (Liang-Barsky); false when none does, or only a point of it.
bool ClipSegment(PointF a, PointF b, const FloatRect& r, float* enter, float* leave)
{
    // For a = (0, 5), b = (10, 5) and a rectangle from 2 to 6 across and 0 to 10 up, the left edge
    // gives 2 / 10 and the right edge 6 / 10, so enter is 0.2 and leave 0.6.
    float t0 = 0, t1 = 1;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {a.x - r.left, r.right - a.x, a.y - r.bottom, r.top - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;  // parallel to this edge and outside it
            continue;
        }
        // A negative p means the segment runs inwards over this edge, which can only raise the
        // start; a positive one runs outwards and can only lower the end.
        const float t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // A segment that only grazes the rectangle (it ends on an edge) does not enter it.
    if (t1 - t0 <= 1e-6f && (dx != 0 || dy != 0))
        return false;
    *enter = t0;
    *leave = t1;
    return true;
}

PointF Along(PointF a, PointF b, float t)
{
    return PointF{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

// pdf_to_rect orders the corners, and y grows upwards in PDF space, so y0 is the bottom and y1 the
// top.
FloatRect ReadAnnotRect(fz_context* ctx, pdf_obj* annot)
{
    const fz_rect r = pdf_to_rect(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Rect)));
    return FloatRect{r.x0, r.y0, r.x1, r.y1};
}

// Ink strokes are joined into one list here and the breaks between them are lost; ReadInkStrokes
// keeps them apart.
std::vector<PointF> ReadAnnotPoints(fz_context* ctx, pdf_obj* annot, int kind)
{
    if (IsQuadKind(kind))
        return PairsOf(ctx, pdf_dict_get(ctx, annot, PDF_NAME(QuadPoints)));
    if (IsVertexKind(kind))
        return PairsOf(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Vertices)));
    if (kind == PD_ANNOT_LINE)
        return PairsOf(ctx, pdf_dict_get(ctx, annot, PDF_NAME(L)));
    if (kind == PD_ANNOT_INK) {
        std::vector<PointF> all;
        pdf_obj* strokes = pdf_dict_get(ctx, annot, PDF_NAME(InkList));
        for (int i = 0; i < pdf_array_len(ctx, strokes); ++i) {
            const std::vector<PointF> stroke = PairsOf(ctx, pdf_array_get(ctx, strokes, i));
            all.insert(all.end(), stroke.begin(), stroke.end());
        }
        return all;
    }
    const FloatRect r = ReadAnnotRect(ctx, annot);
    return {{r.left, r.bottom}, {r.right, r.top}};
}

// The count is checked before anything is written, so a refusal leaves the dictionary unchanged.
// Eight points suit a highlight as two quads, six do not.
bool WriteAnnotPoints(fz_context* ctx, pdf_obj* annot, int kind, const std::vector<PointF>& points, float margin)
{
    const size_t n = points.size();
    const bool suits = IsQuadKind(kind) ? n >= 4 && n % 4 == 0
        : IsVertexKind(kind)            ? n >= 2
        : kind == PD_ANNOT_INK          ? n >= 1
                                        : n == 2;
    if (!suits)
        return false;
    pdf_document* doc = pdf_get_bound_document(ctx, annot);
    fz_rect box = BoundsOf(points);
    if (IsQuadKind(kind)) {
        pdf_dict_put_drop(ctx, annot, PDF_NAME(QuadPoints), NumberArray(ctx, doc, points));
    } else if (IsVertexKind(kind)) {
        pdf_dict_put_drop(ctx, annot, PDF_NAME(Vertices), NumberArray(ctx, doc, points));
        // Half of the line's width is painted outside its points, so the bare box would be too
        // tight.
        box = fz_expand_rect(box, margin);
    } else if (kind == PD_ANNOT_LINE) {
        pdf_dict_put_drop(ctx, annot, PDF_NAME(L), NumberArray(ctx, doc, points));
        box = fz_expand_rect(box, margin);
    } else if (kind == PD_ANNOT_INK) {
        // Replaces the whole list with a single stroke, however many the ink had; WriteInkStrokes
        // stores several.
        pdf_obj* strokes = pdf_dict_put_array(ctx, annot, PDF_NAME(InkList), 1);
        pdf_array_push_drop(ctx, strokes, NumberArray(ctx, doc, points));
        box = fz_expand_rect(box, margin);
    }
    pdf_dict_put_rect(ctx, annot, PDF_NAME(Rect), box);
    return true;
}

// Two opposite corners of Rect are enough for maps that shift or scale along the axes. They are
// sorted again because a map may mirror them.
void MapAnnotGeometry(fz_context* ctx, pdf_obj* annot, const std::function<PointF(PointF)>& map)
{
    const FloatRect r = ReadAnnotRect(ctx, annot);
    const PointF a = map({r.left, r.bottom}), b = map({r.right, r.top});
    pdf_dict_put_rect(ctx, annot, PDF_NAME(Rect),
                      fz_make_rect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)));
    for (const char* key : {"QuadPoints", "Vertices", "L", "CL"})
        MapPairsEntry(ctx, pdf_dict_gets(ctx, annot, key), map);
    pdf_obj* strokes = pdf_dict_get(ctx, annot, PDF_NAME(InkList));
    for (int i = 0; i < pdf_array_len(ctx, strokes); ++i)
        MapPairsEntry(ctx, pdf_array_get(ctx, strokes, i), map);
}

// Lines, ink, polygons and markup are tested by their own points, so the empty corner of a
// diagonal line's rectangle is a miss; the remaining kinds are hit anywhere in Rect.
bool HitTestAnnot(fz_context* ctx, pdf_obj* annot, int kind, float lineWidth, PointF point)
{
    // What is not drawn cannot be hit: hidden and no-view annotations, and popups.
    if (pdf_dict_get_int(ctx, annot, PDF_NAME(F)) & (PD_ANNOT_FLAG_HIDDEN | PD_ANNOT_FLAG_NO_VIEW))
        return false;
    if (kind == PD_ANNOT_POPUP)
        return false;
    // Half the width lies on each side of the points: a width of 2 gives a reach of 2 / 2 + 3 = 4.
    const float reach = lineWidth / 2 + kStrokeTolerance;
    if (kind == PD_ANNOT_LINE || kind == PD_ANNOT_POLYLINE)
        return NearPolyline(ReadAnnotPoints(ctx, annot, kind), point, reach, false);
    if (kind == PD_ANNOT_INK) {
        pdf_obj* strokes = pdf_dict_get(ctx, annot, PDF_NAME(InkList));
        // Each stroke is tested by itself; with the joined list of ReadAnnotPoints the gap between
        // two strokes would be hit as well.
        for (int i = 0; i < pdf_array_len(ctx, strokes); ++i)
            if (NearPolyline(PairsOf(ctx, pdf_array_get(ctx, strokes, i)), point, reach, false))
                return true;
        return false;
    }
    if (kind == PD_ANNOT_POLYGON) {
        const std::vector<PointF> vertices = ReadAnnotPoints(ctx, annot, kind);
        return vertices.size() > 2 && (InsidePolygon(vertices, point) || NearPolyline(vertices, point, reach, true));
    }
    if (IsQuadKind(kind)) {
        const std::vector<PointF> quads = ReadAnnotPoints(ctx, annot, kind);
        // Takes complete quads and skips one to three leftover points. Testing the upright box
        // makes the order of the corners irrelevant.
        for (size_t i = 0; i + 3 < quads.size(); i += 4) {
            const fz_rect box = BoundsOf({quads.begin() + i, quads.begin() + i + 4});
            if (Contains(FloatRect{box.x0, box.y0, box.x1, box.y1}, point))
                return true;
        }
        return false;
    }
    return Contains(ReadAnnotRect(ctx, annot), point);
}

// Keeps an entry for empty strokes too, so indexes match those of InkList.
InkStrokes ReadInkStrokes(fz_context* ctx, pdf_obj* annot)
{
    InkStrokes strokes;
    pdf_obj* list = pdf_dict_get(ctx, annot, PDF_NAME(InkList));
    for (int i = 0; i < pdf_array_len(ctx, list); ++i)
        strokes.push_back(PairsOf(ctx, pdf_array_get(ctx, list, i)));
    return strokes;
}

void WriteInkStrokes(fz_context* ctx, pdf_obj* annot, const InkStrokes& strokes, float margin)
{
    pdf_document* doc = pdf_get_bound_document(ctx, annot);
    pdf_obj* list = pdf_dict_put_array(ctx, annot, PDF_NAME(InkList), static_cast<int>(strokes.size()));
    fz_rect box = fz_empty_rect;
    for (const std::vector<PointF>& stroke : strokes) {
        pdf_array_push_drop(ctx, list, NumberArray(ctx, doc, stroke));
        for (const PointF& p : stroke)
            box = fz_include_point_in_rect(box, fz_make_point(p.x, p.y));
    }
    // Without strokes there is no box to write.
    if (!strokes.empty())
        pdf_dict_put_rect(ctx, annot, PDF_NAME(Rect), fz_expand_rect(box, margin));
}

// Segments are clipped instead of points tested, so a stroke that crosses the rectangle with no
// point inside still counts.
bool StrokesTouchRect(const InkStrokes& strokes, const FloatRect& rect)
{
    float enter = 0, leave = 0;
    for (const std::vector<PointF>& stroke : strokes) {
        if (stroke.size() == 1 && Contains(rect, stroke[0]))
            return true;
        for (size_t i = 0; i + 1 < stroke.size(); ++i)
            if (ClipSegment(stroke[i], stroke[i + 1], rect, &enter, &leave))
                return true;
    }
    return false;
}

// The open piece grows from segment to segment until the rectangle interrupts it. The stroke (0,
// 5), (10, 5) cut by a rectangle from 2 to 6 across and 0 to 10 up becomes (0, 5), (2, 5) and (6,
// 5), (10, 5).
InkStrokes EraseFromStrokes(const InkStrokes& strokes, const FloatRect& rect)
{
    InkStrokes result;
    std::vector<PointF> piece;
    const auto finish = [&] {
        if (piece.size() >= 2)
            result.push_back(piece);
        piece.clear();
    };
    for (const std::vector<PointF>& stroke : strokes) {
        if (stroke.size() == 1) {  // a dot
            if (!Contains(rect, stroke[0]))
                result.push_back(stroke);
            continue;
        }
        for (size_t i = 0; i + 1 < stroke.size(); ++i) {
            const PointF a = stroke[i], b = stroke[i + 1];
            float enter = 0, leave = 0;
            if (!ClipSegment(a, b, rect, &enter, &leave)) {
                // In a piece already begun, a is the last point, and adding it again would double
                // it.
                if (piece.empty())
                    piece.push_back(a);
                piece.push_back(b);
                continue;
            }
            if (enter > 0) {  // the part before the rectangle ends at its edge
                if (piece.empty())
                    piece.push_back(a);
                piece.push_back(Along(a, b, enter));
            }
            finish();
            if (leave < 1) {  // the part after it starts at its edge
                piece.push_back(Along(a, b, leave));
                piece.push_back(b);
            }
        }
        // Closes the piece at the end of each stroke, or the next stroke would be joined to it.
        finish();
    }
    return result;
}

}  // namespace orvend::engine
