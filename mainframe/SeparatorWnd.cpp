/*
 * Fills its whole height with grey, inset four pixels left and right.
 */
#include "mainframe/SeparatorWnd.h"

#include <QPainter>

void CSeparatorWnd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect().adjusted(4, 0, -4, 0), QColor(219, 218, 219));
}
