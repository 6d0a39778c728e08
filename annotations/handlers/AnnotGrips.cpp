/*
 * Turns points in view pixels into grips of a box, and grips into cursors and dragged boxes. Hit
 * testing runs from Anchor through the shared handle square to HandleAt, on which GripAt and
 * HoverCursor build. No state is kept between calls, so the caller holds the grip and the start
 * point of a drag.
 */
#include "annotations/handlers/AnnotGrips.h"

#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/handlers/AnnotHandlerBase.h"

namespace AnnotGrips {

using AnnotHelpers::BottomEdge;
using AnnotHelpers::RightEdge;

QPoint Anchor(const QRect& box, int position)
{
    const int l = box.x(), t = box.y(), r = RightEdge(box), b = BottomEdge(box);
    // Integer halves truncate toward zero, as the handle positions always have.
    const int middleX = (l + r) / 2, middleY = (t + b) / 2;
    switch (position) {
    case 1: return QPoint(l, t);
    case 2: return QPoint(l, middleY);
    case 3: return QPoint(l, b);
    case 4: return QPoint(middleX, b);
    case 5: return QPoint(r, b);
    case 6: return QPoint(r, middleY);
    case 7: return QPoint(r, t);
    default: return QPoint(middleX, t);
    }
}

int HandleAt(const QRect& box, const QPoint& point)
{
    // On a box small enough for squares to overlap, the lowest position wins, so top left beats
    // its neighbours.
    for (int position = 1; position <= kHandleCount; ++position)
        if (CAnnotHandlerBase::HandleSquare(Anchor(box, position)).contains(point))
            return position;
    return 0;
}

int GripAt(const QRect& box, const QPoint& point)
{
    // Handles go before the body because their squares reach into the box; position 3 gives grip
    // 4.
    if (const int position = HandleAt(box, point))
        return position + 1;
    return box.contains(point) ? kBody : kNone;
}

QRect Dragged(const QRect& box, int grip, const QPoint& start, const QPoint& current)
{
    // A handle puts its own edges at the pointer and leaves the others: edges 10, 20, 110, 70 with
    // grip 4 at (0, 90) become 0, 20, 110, 90.
    int l = box.x(), t = box.y(), r = RightEdge(box), b = BottomEdge(box);
    const int x = current.x(), y = current.y();
    switch (grip) {
    case kBody: return box.translated(current - start);
    case 2: l = x, t = y; break;
    case 3: l = x; break;
    case 4: l = x, b = y; break;
    case 5: b = y; break;
    case 6: r = x, b = y; break;
    case 7: r = x; break;
    case 8: r = x, t = y; break;
    case 9: t = y; break;
    default: break;
    }
    return AnnotHelpers::RectFromEdges(l, t, r, b);
}

int CursorOfGrip(int grip)
{
    switch (grip) {
    case 2:
    case 6: return AnnotCursor::kSizeUpLeftDownRight;
    case 3:
    case 7: return AnnotCursor::kSizeHorizontal;
    case 4:
    case 8: return AnnotCursor::kSizeUpRightDownLeft;
    case 5:
    case 9: return AnnotCursor::kSizeVertical;
    default: return AnnotCursor::kMove;
    }
}

int HoverCursor(const QRect& box, const QPoint& point, bool selected)
{
    if (const int position = HandleAt(box, point))
        return CursorOfGrip(position + 1);
    return selected ? AnnotCursor::kMove : AnnotCursor::kArrow;
}

}  // namespace AnnotGrips
