#pragma once
// A private window message, a number with two parameters, sent between windows that know
// nothing of each other's classes: the page box's "go to page" to the document view, the
// "lay out again" notice of an edit-box element to the window that holds it. The receiver may
// store a result.
#include <QEvent>
#include <QtGlobal>

class QObject;

class CUiWindowMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();
    CUiWindowMessageEvent(unsigned message, qintptr wParam, qintptr lParam)
        : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
    {
    }
    unsigned Message() const { return m_message; }
    qintptr WParam() const { return m_wParam; }
    qintptr LParam() const { return m_lParam; }
    qintptr Result() const { return m_result; }
    void SetResult(qintptr result) { m_result = result; }

    // Sends the message at once; the receiver's result, 0 when nobody answered or no receiver.
    static qintptr Send(QObject* receiver, unsigned message, qintptr wParam, qintptr lParam);

private:
    unsigned m_message;
    qintptr m_wParam;
    qintptr m_lParam;
    qintptr m_result = 0;
};
