/*
 * Registers one event type on first use and delivers messages synchronously, so the event can live
 * on the stack and bring back the receiver's result.
 */
#include "uikit/UiWindowMessageEvent.h"

#include <QCoreApplication>

QEvent::Type CUiWindowMessageEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

qintptr CUiWindowMessageEvent::Send(QObject* receiver, unsigned message, qintptr wParam, qintptr lParam)
{
    if (!receiver)
        return 0;
    CUiWindowMessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result();
}
