/*
 * Paints the rounded shapes and the shadow of the floating panes. The two rounded-rectangle
 * painters save and restore the painter, so their pen, brush and antialiasing do not leak to the
 * caller.
 */
#include "annotations/panes/PaneCard.h"

#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include "uikit/DrawingHelpers.h"

namespace PaneCard {

namespace {

constexpr double kRoundRectRadius = 10.0;

}  // namespace

void DrawRoundRectPath(QPainter& painter, const QRectF& rect, const QColor& outline, float outlineWidth, bool fill,
                       const QColor& fillColour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, kRoundRectRadius, kRoundRectRadius);
    painter.setPen(QPen(outline, outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // The fill reaches the middle of the outline, so an opaque one leaves 1 of an outline 2 wide
    // visible.
    if (fill)
        painter.fillPath(path, fillColour.alpha() == 0 ? outline : fillColour);
    painter.restore();
}

void DrawShadow(QPainter& painter, const QRect& client)
{
    // Right and bottom are one past the last pixel, unlike QRect::right(): a 100 × 80 client at
    // 0,0 gives 0,0,100,80 and an inner 6,6,94,74.
    const EdgeRect outer{client.left(), client.top(), client.left() + client.width(), client.top() + client.height()};
    const EdgeRect inner{outer.left + kShadow, outer.top + kShadow, outer.right - kShadow, outer.bottom - kShadow};
    DrawDropShadow(painter, outer, inner);
}

void FillRounded(QPainter& painter, const QRectF& rect, double ellipseWidth, double ellipseHeight, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Qt takes radii, so an ellipse of 21 becomes a radius of 10.5.
    path.addRoundedRect(rect, ellipseWidth / 2, ellipseHeight / 2);
    painter.fillPath(path, colour);
    painter.restore();
}

}  // namespace PaneCard
