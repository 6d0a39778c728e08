#include "uikit/GdiShapes.h"

#include <QPainter>

namespace GdiShapes {

QPainterPath RoundRectPath(const QRect& rect, int ellipseWidth, int ellipseHeight)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), ellipseWidth / 2.0, ellipseHeight / 2.0);
    return path;
}

void FillRoundRegion(QPainter& painter, const QRect& rect, int ellipseWidth, int ellipseHeight, const QColor& colour)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(RoundRectPath(rect, ellipseWidth, ellipseHeight));
    painter.restore();
}

void OutlineRoundRect(QPainter& painter, const QRect& rect, int ellipseWidth, int ellipseHeight, const QColor& colour,
                      int penWidth)
{
    if (rect.width() <= penWidth || rect.height() <= penWidth)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(colour, penWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen of width w centred on the path: keep its outer edge inside the exclusive rectangle.
    const qreal inset = penWidth / 2.0;
    const QRectF inner(rect.x() + inset, rect.y() + inset, rect.width() - penWidth, rect.height() - penWidth);
    painter.drawRoundedRect(inner, ellipseWidth / 2.0, ellipseHeight / 2.0);
    painter.restore();
}

}  // namespace GdiShapes
