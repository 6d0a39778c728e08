#include "mainframe/FrameActivation.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>

namespace {

bool Showing(const QWidget* window)
{
    return window && window->isVisible() && !window->isMinimized();
}

}  // namespace

CFrameActivation::CFrameActivation(QWidget* frame, std::function<void(unsigned)> runCommand)
    : QObject(frame), m_frame(frame), m_runCommand(std::move(runCommand))
{
    m_retry.setInterval(20);
    connect(&m_retry, &QTimer::timeout, this, [this] { RunHeldCommands(); });
    qApp->installEventFilter(this);
}

void CFrameActivation::RunKeyCommand(unsigned command)
{
    if (!m_held.isEmpty() || MustWait()) {
        m_held.append(command);
        m_retry.start();
        return;
    }
    m_runCommand(command);
}

bool CFrameActivation::MustWait()
{
    // A dialog's exec has returned once it no longer shows modal (exec gives the attribute back)
    // or the event loop it ran has ended.
    if (m_closingDialog && (!m_closingDialog->testAttribute(Qt::WA_ShowModal) ||
                            QThread::currentThread()->loopLevel() < m_closingLevel))
        m_closingDialog = nullptr;
    return QApplication::activeModalWidget() || m_closingDialog;
}

void CFrameActivation::RunHeldCommands()
{
    while (!m_held.isEmpty() && !MustWait())
        m_runCommand(m_held.takeFirst());
    if (m_held.isEmpty())
        m_retry.stop();
}

bool CFrameActivation::HeldTheKeys(const QWidget* window) const
{
    if (window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) || window->windowType() == Qt::ToolTip ||
        window->windowType() == Qt::Popup)
        return false;
    // A pop-up never becomes the active window (Qt gives the keys back itself when it closes).
    // The window system may have taken the activation away as the window went (or to a window it
    // showed before it closed, a progress window): it held the keys when it was the last window
    // of the program to have them and nothing else has them now.
    const QWidget* active = QApplication::activeWindow();
    return active == window || (!active && m_lastActive == window);
}

QWidget* CFrameActivation::WindowToActivate(const QWidget* closed) const
{
    // Another pop-up still open keeps the keys (a menu whose submenu closed).
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup != closed)
        return nullptr;
    // The hidden window has left the modal stack by now: a modal window still open comes first.
    if (QWidget* modal = QApplication::activeModalWidget(); Showing(modal) && modal != closed)
        return modal;
    for (QWidget* owner = closed->parentWidget(); owner; owner = owner->parentWidget()) {
        owner = owner->window();
        if (Showing(owner) && owner->windowType() != Qt::Popup)
            return owner;
    }
    return Showing(m_frame) ? m_frame : nullptr;
}

void CFrameActivation::OnWindowHidden(QWidget* closed)
{
    // A dialog that closes inside its exec: its caller has yet to hear the answer.
    if (closed->testAttribute(Qt::WA_ShowModal)) {
        m_closingDialog = closed;
        m_closingLevel = QThread::currentThread()->loopLevel();
    }
    if (!HeldTheKeys(closed))
        return;
    QWidget* next = WindowToActivate(closed);
    if (!next || next == QApplication::activeWindow())
        return;
    // Active in the program at once, so that the next key's shortcut finds its window; the
    // window system is asked to give it the keyboard too.
    QApplication::setActiveWindow(next);
    next->activateWindow();
}

bool CFrameActivation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        m_lastActive = static_cast<QWidget*>(watched);
    // A spontaneous hide is the window system's (the program minimised): nothing to hand back.
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType()) {
        auto* closed = static_cast<QWidget*>(watched);
        if (closed->isWindow() && closed != m_frame)
            OnWindowHidden(closed);
    }
    return false;
}
