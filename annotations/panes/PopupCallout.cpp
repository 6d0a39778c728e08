#include "annotations/panes/PopupCallout.h"

#include <algorithm>

namespace PopupCalloutRules {

namespace {

// Edges as the system's rectangles have them: right and bottom one past the last pixel.
struct Edges {
    int left, top, right, bottom;
};

Edges EdgesOf(const QRect& r)
{
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

bool Intersect(const Edges& a, const Edges& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
        std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The base along a horizontal edge of the note at y: on the side of the note's middle away from
// the apex, its far end kept on the note.
void HorizontalBase(int apexX, int noteMiddle, const Edges& note, int y, QPoint* first, QPoint* second)
{
    if (noteMiddle > apexX) {
        *first = QPoint(noteMiddle + kOffset, y);
        *second = QPoint(std::min(noteMiddle + kOffset + kBaseWidth, note.right), y);
    } else {
        *first = QPoint(std::max(noteMiddle - kOffset - kBaseWidth, note.left), y);
        *second = QPoint(noteMiddle - kOffset, y);
    }
}

// The base along a vertical edge of the note at x: the near end is held on the note.
void VerticalBase(int apexY, int noteMiddle, const Edges& note, int x, QPoint* first, QPoint* second)
{
    if (noteMiddle > apexY) {
        *first = QPoint(x, std::min(noteMiddle + kOffset, note.bottom));
        *second = QPoint(x, noteMiddle + kOffset + kBaseWidth);
    } else {
        *first = QPoint(x, std::max(noteMiddle - kOffset - kBaseWidth, note.top));
        *second = QPoint(x, noteMiddle - kOffset);
    }
}

}  // namespace

std::optional<PopupCallout> Compute(const QRect& annotRect, const QRect& noteRect)
{
    const Edges a = EdgesOf(annotRect);
    const Edges p = EdgesOf(noteRect);
    if (Intersect(a, p))
        return std::nullopt;
    const int ax = a.left + (a.right - a.left) / 2;
    const int px = p.left + (p.right - p.left) / 2;
    const int ay = a.top + (a.bottom - a.top) / 2;
    const int py = p.top + (p.bottom - p.top) / 2;
    QPoint apex, base1, base2;
    Edges box{};
    if (a.bottom < p.top) {
        apex = QPoint(ax, a.bottom);
        HorizontalBase(ax, px, p, p.top, &base1, &base2);
        box = {std::min(base1.x(), ax), a.bottom, std::max(base2.x(), ax), p.top};
    } else if (a.top >= p.bottom) {
        apex = QPoint(ax, a.top);
        HorizontalBase(ax, px, p, p.bottom, &base1, &base2);
        box = {std::min(base1.x(), ax), p.bottom, std::max(base2.x(), ax), a.top};
    } else if (a.left >= p.right) {
        apex = QPoint(a.left, ay);
        VerticalBase(ay, py, p, p.right, &base1, &base2);
        box = {p.right, std::min(base1.y(), ay), a.left, std::max(base2.y(), ay)};
    } else if (a.right < p.left) {
        apex = QPoint(a.right, ay);
        VerticalBase(ay, py, p, p.left, &base1, &base2);
        box = {a.right, std::min(base1.y(), ay), p.left, std::max(base2.y(), ay)};
    } else {
        return std::nullopt;
    }
    if (box.right <= box.left || box.bottom <= box.top)
        return std::nullopt;
    const QPoint origin(box.left, box.top);
    PopupCallout callout;
    callout.rect = QRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
    callout.apex = apex - origin;
    callout.base1 = base1 - origin;
    callout.base2 = base2 - origin;
    return callout;
}

}  // namespace PopupCalloutRules
