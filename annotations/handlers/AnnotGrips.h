#pragma once
// The eight handles of an annotation's box in view pixels and what dragging them does.
//
// Grip codes: 0 nothing, 1 the body (a move), 2 to 9 the handles from the top-left corner down
// the left side and round: 2 top left, 3 left middle, 4 bottom left, 5 bottom middle, 6 bottom
// right, 7 right middle, 8 top right, 9 top middle.
#include <QPoint>
#include <QRect>

namespace AnnotGrips {

constexpr int kNone = 0;
constexpr int kBody = 1;
constexpr int kFirstHandle = 2;
constexpr int kLastHandle = 9;
constexpr int kHandleCount = 8;

// The anchor of handle position 1 to 8 (grip code − 1) of a box given by its edges.
QPoint Anchor(const QRect& box, int position);
// The position (1 to 8) of the first handle whose square holds the point, 0 when none.
int HandleAt(const QRect& box, const QPoint& point);
// The grip under the point: a handle's code, else 1 inside the box, else 0.
int GripAt(const QRect& box, const QPoint& point);
// The box after a drag of the grip to current (a move by current − start for the body).
QRect Dragged(const QRect& box, int grip, const QPoint& start, const QPoint& current);
// The cursor of a grip while hovering or dragging (AnnotCursor numbers).
int CursorOfGrip(int grip);
// The hover cursor over a box: a handle's resize cursor, else the move cursor for a selected
// annotation and the arrow for another.
int HoverCursor(const QRect& box, const QPoint& point, bool selected);

}  // namespace AnnotGrips
