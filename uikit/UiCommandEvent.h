#pragma once
// A command of the interface (the numeric command id of a menu item or kit element) sent to the
// window that carries it out, as a posted or sent event.
#include <QEvent>

class QWidget;

class CUiCommandEvent : public QEvent {
public:
    static QEvent::Type EventType();
    explicit CUiCommandEvent(int commandId) : QEvent(EventType()), m_commandId(commandId) {}
    int CommandId() const { return m_commandId; }

private:
    int m_commandId;
};

// The main window: receives the commands of elements that have no owner window of their own.
void SetCommandMainWindow(QWidget* window);
QWidget* GetCommandMainWindow();
