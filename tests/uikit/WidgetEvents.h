#pragma once
// Real input events sent straight to a widget, as the window system would deliver them.
#include <QPoint>
#include <Qt>

class QWidget;

namespace orvend::test {

void SendMousePress(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
void SendMouseRelease(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
void SendMouseMove(QWidget* widget, const QPoint& pos, Qt::MouseButtons held = Qt::NoButton);
void SendClick(QWidget* widget, const QPoint& pos);
void SendEnter(QWidget* widget, const QPoint& pos = QPoint(1, 1));
void SendLeave(QWidget* widget);
void SendKey(QWidget* widget, int key);
void SendWheel(QWidget* widget, const QPoint& pos, int delta);

}  // namespace orvend::test
