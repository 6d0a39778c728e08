/*
 * The tip measures its text once, in the constructor, and keeps that size. ShowAt turns the anchor
 * point into a corner, shows the tip and starts the timer whose event hides it.
 */
#include "uikit/TipWnd.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimerEvent>

#include "uikit/LogFont.h"

CTipWnd::CTipWnd(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(FontFromCellHeight(QStringLiteral("Microsoft YaHei"), 24, 400))
{
    // Hidden explicitly, so that showing the parent does not show the tip with it.
    hide();
    const QSize textSize = QFontMetrics(m_font).size(Qt::TextSingleLine, m_text);
    resize(textSize.width() + 8, textSize.height() + 8);
}

QPoint CTipWnd::TopLeftFor(int x, int y, int anchor, const QSize& size)
{
    // For a 100 x 30 tip at (200, 50), anchor 0 gives (200, 35) and anchor 3 gives (150, 20).
    const int w = size.width(), h = size.height();
    switch (anchor) {
    case 0: return {x, y - h / 2};
    case 1: return {x - w / 2, y};
    case 2: return {x - w, y - h / 2};
    case 3: return {x - w / 2, y - h};
    default: return {x, y};
    }
}

void CTipWnd::ShowAt(int x, int y, int anchor, int milliseconds)
{
    move(TopLeftFor(x, y, anchor, size()));
    show();
    raise();
    // Showing the tip again restarts the timer, so the new time counts in full.
    m_hideTimer.start(milliseconds, this);
}

void CTipWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setFont(m_font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

void CTipWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_hideTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    hide();
    // QBasicTimer repeats until it is stopped.
    m_hideTimer.stop();
}
