#pragma once
// The idle-time query in which the window that carries out a command enables and checks the
// element that sends it.
#include <QEvent>

class CUiButton;

// Sent (synchronously) to the owner of an element while the application is idle. The owner
// answers through Enable and SetCheck; an owner that ignores the event leaves the element as it
// is.
class CUiCommandUpdateEvent : public QEvent {
public:
    static QEvent::Type EventType();
    CUiCommandUpdateEvent(int commandId, CUiButton* element)
        : QEvent(EventType()), m_commandId(commandId), m_element(element)
    {
    }
    int CommandId() const { return m_commandId; }
    void Enable(bool enabled);
    void SetCheck(int state);

private:
    int m_commandId;
    CUiButton* m_element;
};
