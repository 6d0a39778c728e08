/*
 * Lays a see-through black layer over a main window, whose child it becomes in Create.
 */
#include "uikit/MaskWnd.h"

#include <QPainter>

CMaskWnd::CMaskWnd(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

bool CMaskWnd::Create(QWidget* mainWindow)
{
    if (!mainWindow)
        return false;
    setParent(mainWindow);
    setGeometry(mainWindow->rect());
    // Needed after setParent, which hides a widget.
    show();
    raise();
    return true;
}

void CMaskWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, kAlpha));
}
