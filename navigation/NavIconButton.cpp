/*
 * Paints an icon button from an image rendered once at construction, and reports its command by
 * one of two routes: Qt's own click when no menu is set, or a menu run straight from the mouse
 * press when one is. The enter and leave events keep the hover flag from which the painter picks a
 * background.
 */
#include "navigation/NavIconButton.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "uikit/PdfIcon.h"

CNavIconButton::CNavIconButton(unsigned commandId, const QString& iconPath, const QString& tooltip, int iconSize,
                               QWidget* parent)
    : QAbstractButton(parent), m_commandId(commandId), m_iconSize(iconSize), m_cell(iconSize + 8, iconSize + 8)
{
    setToolTip(tooltip);
    setFocusPolicy(Qt::NoFocus);
    // The image is rendered in device pixels and tagged with the ratio, so it stays sharp: size 20
    // at a scale of 1.5 is rendered 30 by 30 and still covers 20 logical pixels.
    const qreal scale = devicePixelRatioF();
    m_icon = LoadPdfIcon(iconPath, int(iconSize * scale), int(iconSize * scale));
    m_icon.setDevicePixelRatio(scale);
    m_letter = tooltip.left(1);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_menu)
            Q_EMIT commandTriggered(m_commandId);
    });
}

void CNavIconButton::SetColors(const QColor& hover, const QColor& pressed, const QColor& checked)
{
    m_hover = hover;
    m_pressed = pressed;
    m_checked = checked;
    update();
}

QSize CNavIconButton::sizeHint() const
{
    return m_cell;
}

void CNavIconButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CNavIconButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CNavIconButton::mousePressEvent(QMouseEvent* event)
{
    if (!m_menu || !isEnabled() || event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    // The base class never sees this press, so the button does not go down and no click follows.
    // An action without data emits nothing.
    QAction* chosen = m_menu->exec(mapToGlobal(QPoint(0, height())));
    if (chosen && chosen->data().isValid())
        Q_EMIT commandTriggered(chosen->data().toUInt());
}

void CNavIconButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ground;
    // Pressed wins over checked, and checked over hover; a colour left invalid means no
    // background.
    if (isDown())
        ground = m_pressed;
    else if (isChecked())
        ground = m_checked;
    else if (m_hovered && isEnabled())
        ground = m_hover;
    if (ground.isValid()) {
        painter.setPen(ground);
        painter.setBrush(ground);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
    const QRect iconRect((width() - m_iconSize) / 2, (height() - m_iconSize) / 2, m_iconSize, m_iconSize);
    if (!isEnabled())
        painter.setOpacity(0.35);
    if (!m_icon.isNull()) {
        painter.drawImage(iconRect, m_icon);
        return;
    }
    QFont font = painter.font();
    font.setPixelSize(m_iconSize * 2 / 3);
    painter.setFont(font);
    painter.setPen(QColor(0x36, 0x36, 0x36));
    painter.drawText(iconRect, Qt::AlignCenter, m_letter);
}
