#pragma once
// The geometry of a selected signature in view pixels: which grip a point takes (the eight
// grips and the body of the editing tools, ObjectGrips) and the rectangle a grip drag gives.
#include <QPoint>
#include <QRect>

namespace SignGrips {

// The rectangle r (view pixels, [left, right) × [top, bottom)) after dragging grip part
// (ObjectGrips::Part, kTopLeft … kTop) to point. With keepRatio a corner keeps the opposite
// corner and the proportions, a side keeps the centre of the other axis and the proportions;
// a rectangle of no width or height has no proportions to keep and is resized freely. The
// result is normalised. Other parts leave r as it is.
QRect Resize(const QRect& r, int part, const QPoint& point, bool keepRatio);

// The rectangle a move of the body from press to point gives.
QRect Move(const QRect& r, const QPoint& press, const QPoint& point);

}  // namespace SignGrips
