#pragma once
// Rounded shapes with the pixel coverage of the classic region and outline calls that the
// controls' looks were designed with: the rectangle's right and bottom edges are exclusive and
// nothing is anti-aliased.
#include <QColor>
#include <QPainterPath>
#include <QRect>

class QPainter;

namespace GdiShapes {

// The outline of a rectangle with corners cut by an ellipse of ellipseWidth x ellipseHeight.
QPainterPath RoundRectPath(const QRect& rect, int ellipseWidth, int ellipseHeight);

// Fills the rounded region of rect (exclusive right and bottom edges).
void FillRoundRegion(QPainter& painter, const QRect& rect, int ellipseWidth, int ellipseHeight, const QColor& colour);

// Strokes a rounded rectangle inside rect with a pen of the given width (hollow brush).
void OutlineRoundRect(QPainter& painter, const QRect& rect, int ellipseWidth, int ellipseHeight, const QColor& colour,
                      int penWidth = 1);

}  // namespace GdiShapes
