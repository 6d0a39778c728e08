/*
 * Draws a colour as concentric circles, all centred on the element's rectangle and painted from
 * the largest to the smallest. Rings are not stroked: each is the rim of a larger disc left
 * showing by the one above, so the order of the calls matters.
 */
#include "uikit/ColorDotElement.h"

#include <QPainter>

#include "uikit/DrawingHelpers.h"

void CColorDotElement::Measure(int* cx, int* cy, int)
{
    *cx = kSize;
    *cy = kSize;
}

QRectF CColorDotElement::CircleRect(const QRectF& around, double diameter)
{
    const QPointF centre = around.center();
    return QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
}

void CColorDotElement::PaintCircle(QPainter& painter, const QRectF& dot, double diameter) const
{
    const QRectF circle = CircleRect(dot, diameter);
    if (m_noColour) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
        painter.drawLine(circle.bottomLeft(), circle.topRight());
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorFromColorRef(m_colour));
    painter.drawEllipse(circle);
}

void CColorDotElement::PaintChecked(QPainter& painter, const QRectF& dot) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // A disc of 22 under the colour's 20 leaves a white ring one pixel wide.
    painter.drawEllipse(CircleRect(dot, m_diameter + 2));
    PaintCircle(painter, dot, m_diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The even inset keeps the centre where it was; the size comes from the diameter alone, 20 / 2
    // = 10.
    painter.drawEllipse(CircleRect(dot.adjusted(4, 4, -4, -4), m_diameter / 2));
}

void CColorDotElement::Paint(QPainter& painter)
{
    if (!IsVisible())
        return;
    // The 32 pixel square shrinks to 16, but only its centre counts, so the circle of 20 reaches 2
    // pixels past it.
    const QRectF dot = QRectF(GetRect()).adjusted(kDotInset, kDotInset, -kDotInset, -kDotInset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (IsChecked()) {
        PaintChecked(painter, dot);
    } else {
        if (m_outline) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawEllipse(CircleRect(dot, m_diameter + 2));
        }
        PaintCircle(painter, dot, m_diameter);
        // The white disc has the outline's diameter and covers it, so a hovered dot looks like a
        // checked one.
        if (IsHovered())
            PaintChecked(painter, dot);
    }
    painter.restore();
}
