#include "security/SignSlotButton.h"

#include <QPainter>

#include "uikit/PdfIcon.h"

CSignSlotButton::CSignSlotButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void CSignSlotButton::SetFile(const QString& path)
{
    m_path = path;
    m_picture = path.isEmpty() ? QImage() : LoadPdfIcon(path, std::max(1, width() - 2), std::max(1, height() - 2));
    setAccessibleName(path);
    update();
}

void CSignSlotButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CSignSlotButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CSignSlotButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    if (m_picture.isNull())
        return;
    painter.drawImage(1, 1, m_picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor frame = m_hovered && isEnabled() ? QColor(0xAA, 0x37, 0xBA)
        : isDown()                                ? QColor(0xE7, 0x4A, 0xFC)
                                                  : QColor(0xE1, 0xE1, 0xE1);
    painter.setPen(QPen(frame, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -1, -1), 3, 3);
}
