#pragma once
// The geometry of a selected image or path object in the page view: its eight grips, its body,
// the crop marks of an image in crop mode, and the rectangle a grip drag makes.
//
// View rectangles cover [left, right) × [top, bottom); grip and mark squares are given by their
// edges as QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).
#include <QList>
#include <QPoint>
#include <QRect>

#include "engine/EngineTypes.h"

namespace ObjectGrips {

// Grip codes of a press: 0 nothing, 1 the body, 2 top-left, 3 left, 4 bottom-left, 5 bottom,
// 6 bottom-right, 7 right, 8 top-right, 9 top.
enum Part { kNone = 0, kBody = 1, kTopLeft, kLeft, kBottomLeft, kBottom, kBottomRight, kRight, kTopRight, kTop };

// The grip squares (8 × 8, centred on the corners and edge middles of r), for codes 2 to 9.
QList<QRect> GripRects(const QRect& r);
// The first grip holding the point, else 1 inside r grown by 8, else 0.
int HitPart(const QRect& r, const QPoint& point);
// The two bars of each crop mark: corner 1 top-left, 2 bottom-left, 3 bottom-right, 4 top-right
// (bars 2k-2 and 2k-1 belong to corner k).
QList<QRect> CropMarkRects(const QRect& r);
// The crop corner (1 to 4) whose bar holds the point, 0 when none.
int HitCropCorner(const QRect& r, const QPoint& point);
// The crop rectangle a drag of a crop corner to point gives (r itself for other corners).
QRect CropDragRect(const QRect& r, int corner, const QPoint& point);

// The page rectangle a drag of grip part (2 to 9) gives: bounds b, reference point q (where the
// pointer was at the previous step, or at the press on the first step), previous point p2 and
// pointer point x. With keepRatio a corner keeps the opposite corner and the ratio, a side the
// centre and the ratio.
FloatRect ResizedRect(int part, bool keepRatio, const FloatRect& b, const PointF& q, const PointF& p2, const PointF& x);

}  // namespace ObjectGrips
