/*
 * Gives CRadioButton the look and behaviour of a check box. DrawItem paints the mark and leaves
 * the text to DrawMarkText, a release flips the check state, and leaving the box drops only the
 * hover.
 */
#include "uikit/ImageButton.h"

#include <QPainter>

CImageButton::CImageButton(QWidget* parent) : CRadioButton(parent)
{
}

// A 30 by 30 square at the origin gives (5.5, 12.5), (12.5, 24.5) and (25.5, 6.5): down to the low
// corner, then up to the right.
std::array<QPointF, 3> CImageButton::TickPoints(const QRectF& square)
{
    const double x0 = square.left(), y0 = square.top();
    const double x1 = square.left() + square.width(), y1 = square.top() + square.height();
    const double w = square.width(), h = square.height();
    return {QPointF(x0 + w / 6 + 0.5, y0 + 2 * h / 5 + 0.5), QPointF(x0 + 2 * w / 5 + 0.5, y1 - h / 5 + 0.5),
            QPointF(x1 - w / 6 + 0.5, y0 + h / 5 + 0.5)};
}

void CImageButton::DrawItem(QPainter& painter, const QRect& r)
{
    painter.fillRect(r, Background());
    const QRect square = MarkSquare(r);
    if (GetCheck() == 1) {
        painter.fillRect(square, QColor(235, 146, 219));
        const auto tick = TickPoints(square);
        // Keeps the white pen and the antialiasing away from DrawMarkText, which gets the same
        // painter.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPen pen(Qt::white, 2);
        painter.setPen(pen);
        painter.drawPolyline(tick.data(), int(tick.size()));
        painter.restore();
    } else {
        painter.fillRect(square, isEnabled() ? QColor(158, 158, 158) : QColor(200, 200, 200));
        // Filling one pixel further in leaves the first fill visible as a frame.
        painter.fillRect(square.adjusted(1, 1, -1, -1), isEnabled() ? QColor(Qt::white) : QColor(240, 240, 240));
    }
    DrawMarkText(painter, r);
}

void CImageButton::OnReleased()
{
    if (!m_pressed)
        return;
    m_pressed = false;
    SetCheck(GetCheck() == 1 ? 0 : 1);
}

void CImageButton::OnPointerLeft()
{
    // Unlike the radio button, the press survives leaving: releasing over the box again still toggles.
    m_hover = false;
    update();
}

void CImageButton::enterEvent(QEnterEvent* event)
{
    CRadioButton::enterEvent(event);
    update();
}
