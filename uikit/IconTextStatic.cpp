/*
 * Paints a tile and turns a left press and release on it into clicked(). The setters and the mouse
 * handlers store state and ask for a repaint where the look depends on it; paintEvent reads that
 * state back. Placing is kept apart from drawing: CurrentLayout feeds the tile's size, images and
 * font heights to the static ComputeLayout, so a caller asking for the layout gets the same places
 * as the painting.
 */
#include "uikit/IconTextStatic.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "uikit/LogFont.h"

CIconTextStatic::CIconTextStatic(QWidget* parent)
    : QWidget(parent),
      m_titleFont(FontFromCellHeight(QStringLiteral("Segoe UI"), 28, 700)),
      m_subtitleFont(FontFromCellHeight(QStringLiteral("Segoe UI"), 22, 700))
{
}

void CIconTextStatic::SetContent(const Content& content)
{
    m_content = content;
    update();
}

void CIconTextStatic::SetBkColors(ColorRef normal, ColorRef hover, ColorRef disabled)
{
    m_bkColors[0] = normal;
    m_bkColors[1] = hover;
    m_bkColors[2] = disabled;
    update();
}

// For a 200 by 80 tile at the origin, a 40 by 40 icon and line heights of 28 and 22, the icon
// lands at (10, 20). The text block is 28 + 22 + 6 = 56 high and starts at y 12, the subtitle at y
// 46, both at x 62 and 138 wide.
CIconTextStatic::Layout CIconTextStatic::ComputeLayout(const QRect& c, const QSize& icon, const QSize& sideIcon,
                                                       int titleHeight, int subtitleHeight)
{
    Layout layout;
    layout.icon = QPoint(c.left() + 10, c.top() + (c.height() - icon.height()) / 2);
    layout.sideIcon =
        QPoint(c.left() + c.width() - 8 - sideIcon.width(), c.top() + (c.height() - sideIcon.height()) / 2);
    const int blockHeight = titleHeight + subtitleHeight + 6;
    const int blockTop = c.top() + (c.height() - blockHeight) / 2;
    // Without an icon the texts start where the icon would have started.
    const int textX = icon.isEmpty() ? c.left() + 10 : layout.icon.x() + icon.width() + 12;
    const int right = c.left() + c.width();
    layout.title = QRect(textX, blockTop, right - textX, titleHeight);
    layout.subtitle = QRect(textX, blockTop + titleHeight + 6, right - textX, subtitleHeight);
    return layout;
}

CIconTextStatic::Layout CIconTextStatic::CurrentLayout() const
{
    // A side icon that is switched off goes in as an empty size; its point is still computed, but
    // paintEvent does not use it.
    const QSize side = m_showSideIcon ? m_content.sideIcon.size() : QSize();
    return ComputeLayout(rect(), m_content.icon.size(), side, QFontMetrics(m_titleFont).height(),
                         QFontMetrics(m_subtitleFont).height());
}

void CIconTextStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect c = rect();
    // Disabled is tested first, so a tile disabled under the pointer loses its hover colour.
    const ColorRef face = !isEnabled() ? m_bkColors[2] : (m_hover ? m_bkColors[1] : m_bkColors[0]);
    painter.fillRect(c, ColorFromColorRef(face));

    const Layout layout = CurrentLayout();
    if (!m_content.icon.isNull())
        painter.drawImage(layout.icon, m_content.icon);
    if (m_showSideIcon && !m_content.sideIcon.isNull())
        painter.drawImage(layout.sideIcon, m_content.sideIcon);

    painter.setFont(m_titleFont);
    painter.setPen(ColorFromColorRef(0x333333));
    painter.drawText(layout.title, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_content.title);
    painter.setFont(m_subtitleFont);
    painter.setPen(ColorFromColorRef(0x999999));
    painter.drawText(layout.subtitle, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_content.subtitle);
}

void CIconTextStatic::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void CIconTextStatic::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

void CIconTextStatic::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held cancels the pending click.
    m_pressed = event->button() == Qt::LeftButton;
}

void CIconTextStatic::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Reset before the signal, so a slot that opens a window or runs its own event loop finds no
    // press pending.
    m_pressed = false;
    if (click && isEnabled())
        Q_EMIT clicked();
}
