/*
 * Builds Qt input events and hands them to a widget with sendEvent, which returns only after the
 * widget has handled them. The events can therefore live on the stack, and a test can check the
 * result on the next line. Positions are in the widget's own coordinates, and the global ones are
 * derived from them.
 */
#include "WidgetEvents.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace orvend::test {

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    const QPointF global = widget->mapToGlobal(QPointF(pos));
    QMouseEvent event(type, QPointF(pos), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

void SendMousePress(QWidget* widget, const QPoint& pos, Qt::MouseButton button)
{
    // Qt reports the buttons held after the event, so a press includes its own button and a
    // release leaves it out.
    SendMouse(widget, QEvent::MouseButtonPress, pos, button, button);
}

void SendMouseRelease(QWidget* widget, const QPoint& pos, Qt::MouseButton button)
{
    SendMouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

void SendMouseMove(QWidget* widget, const QPoint& pos, Qt::MouseButtons held)
{
    // A move is caused by no button; those kept down during a drag go into held.
    SendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, held);
}

void SendClick(QWidget* widget, const QPoint& pos)
{
    SendMousePress(widget, pos);
    SendMouseRelease(widget, pos);
}

void SendEnter(QWidget* widget, const QPoint& pos)
{
    const QPointF local(pos);
    QEnterEvent event(local, local, widget->mapToGlobal(local));
    QApplication::sendEvent(widget, &event);
}

void SendLeave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

void SendKey(QWidget* widget, int key)
{
    // Neither event carries text, so a widget that reads text() instead of key() sees an empty
    // string.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void SendWheel(QWidget* widget, const QPoint& pos, int delta)
{
    // Only the vertical angle delta is set, in eighths of a degree: 120 is one notch of a common
    // wheel.
    QWheelEvent event(QPointF(pos), widget->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

}  // namespace orvend::test
