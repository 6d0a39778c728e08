#include "mainframe/DocTabItem.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "uikit/GdiShapes.h"

namespace {

// Both top corners rounded by arcs in 8 × 8 squares; the bottom runs one pixel below the rect.
QPainterPath TabShape(const QRect& r)
{
    const qreal l = r.x(), t = r.y(), right = r.x() + r.width(), b = r.y() + r.height();
    QPainterPath path;
    path.moveTo(l, b + 1);
    path.lineTo(l, t + 4);
    path.arcTo(QRectF(l, t, 8, 8), 180, -90);
    path.lineTo(right - 4, t);
    path.arcTo(QRectF(right - 8, t, 8, 8), 90, -90);
    path.lineTo(right, b + 1);
    path.closeSubpath();
    return path;
}

}  // namespace

QRect CDocTabItem::TextRectFor(const QRect& tab)
{
    return QRect(QPoint(tab.x() + 9, tab.y() + 1), QPoint(tab.x() + tab.width() - 8 - 1, tab.y() + tab.height() - 1));
}

QRect CDocTabItem::CloseRectFor(const QRect& tab, const QSize& iconSize)
{
    const QRect text = TextRectFor(tab);
    const int x = text.x() + text.width() - iconSize.width();
    const int y = text.y() + (text.height() - iconSize.height()) / 2;
    return QRect(QPoint(x, y), iconSize);
}

void CDocTabItem::Paint(QPainter& painter)
{
    painter.save();
    if (state == kActive) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QPainterPath shape = TabShape(rect);
        painter.fillPath(shape, QColor(219, 218, 219));
        painter.setPen(QPen(Qt::white, 1.0));
        painter.drawPath(shape);
        painter.setRenderHint(QPainter::Antialiasing, false);
    } else {
        GdiShapes::FillRoundRegion(painter, rect, 4, 4, QColor(14, 14, 14));
        GdiShapes::FillRoundRegion(painter, rect.adjusted(2, 2, -2, -2), 4, 4,
                                   state == kHovered ? QColor(0, 0, 0) : QColor(40, 40, 40));
    }
    QRect text = TextRectFor(rect);
    closeRect = QRect();
    if (closeIcon && !closeIcon->isNull()) {
        closeRect = CloseRectFor(rect, closeIcon->size());
        text.setRight(closeRect.x() - 1 - 1);
    }
    if (font)
        painter.setFont(*font);
    painter.setPen(state == kActive ? Qt::black : Qt::white);
    const QString shown = painter.fontMetrics().elidedText(title, Qt::ElideRight, std::max(0, text.width()));
    painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, shown);
    if (!closeRect.isEmpty()) {
        if (closeHover)
            GdiShapes::FillRoundRegion(painter, closeRect.adjusted(-4, -4, 4, 4), 4, 4, QColor(255, 0, 0));
        const QImage* icon = state != kActive && closeIconDark && !closeIconDark->isNull() ? closeIconDark : closeIcon;
        painter.drawImage(closeRect.topLeft(), *icon);
    }
    painter.restore();
}
