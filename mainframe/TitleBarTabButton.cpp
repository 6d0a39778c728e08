#include "mainframe/TitleBarTabButton.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QColor ColourOf(UiColorRef colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

}  // namespace

void CTitleBarTabButton::Measure(int* cx, int* cy, int /*withText*/)
{
    CUiButton::Measure(cx, cy, 1);
    *cx += 8;
    *cy += 4;
}

void CTitleBarTabButton::Paint(QPainter& painter)
{
    const QRect r = GetRect();
    painter.save();
    if (IsChecked()) {
        const qreal l = r.x(), t = r.y(), right = r.x() + r.width(), b = r.y() + r.height();
        QPainterPath path;
        path.moveTo(l, b + 1);
        path.lineTo(l, t + 4);
        path.arcTo(QRectF(l, t, 8, 8), 180, -90);
        path.lineTo(right - 4, t);
        path.arcTo(QRectF(right - 8, t, 8, 8), 90, -90);
        path.lineTo(right, b + 1);
        path.closeSubpath();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(path, ColourOf(m_bkColor));
        painter.setPen(QPen(Qt::white, 1.0));
        painter.drawPath(path);
    }
    if (!GetText().isEmpty() && m_showText && GetFont()) {
        painter.setFont(*GetFont());
        const UiColorRef colour = IsChecked() ? m_pressedTextColor : IsHovered() ? m_hoverTextColor : m_textColor;
        painter.setPen(ColourOf(colour));
        // Centred horizontally, 4 pixels above the vertical centre of the caption band it stands in.
        painter.drawText(r.translated(0, -4), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, GetText());
    }
    painter.restore();
}
