/*
 * Registers the command event's type on first use and holds the main window in a guarded pointer
 * that reads null once that window is destroyed.
 */
#include "uikit/UiCommandEvent.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget> g_mainWindow;
}  // namespace

QEvent::Type CUiCommandEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void SetCommandMainWindow(QWidget* window)
{
    g_mainWindow = window;
}

QWidget* GetCommandMainWindow()
{
    return g_mainWindow.data();
}
