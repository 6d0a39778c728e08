#pragma once
// Keeps the main window's keys working across dialogs and other windows of the program.
// - A window of the program that held the keys (the active one) hands them back at once
//   when it closes: to the modal dialog still open, else to the nearest shown window it belonged
//   to, else to the main window. The main window's shortcuts (Ctrl+S, Ctrl+W...) work only while
//   it is the active window, and the window system makes it active again only some time after the
//   dialog has gone (under X11 when the window manager's focus change arrives; openbox left it
//   inactive for good now and then): keys pressed as a dialog's Apply closed it were lost.
// - A key command waits while a modal window is open, and while a dialog that has just closed is
//   still inside its exec: the key pressed right after a dialog's Apply is read in the same turn
//   of the dialog's event loop as the click, before the code that ran the dialog has done what it
//   was asked (stamped the watermark, behind its own modal progress window). Run at once, Ctrl+S
//   saved the document without the watermark, and Ctrl+W could close it under the work.
// Watches the hiding of every window through an application event filter.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

class CFrameActivation : public QObject {
public:
    CFrameActivation(QWidget* frame, std::function<void(unsigned)> runCommand);

    // A command of the window's keys: run now, or once nothing it must wait for is left.
    void RunKeyCommand(unsigned command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the hidden window held the keys: the active window (pop-ups never are).
    bool HeldTheKeys(const QWidget* window) const;
    QWidget* WindowToActivate(const QWidget* closed) const;
    void OnWindowHidden(QWidget* closed);
    bool MustWait();
    void RunHeldCommands();

    QWidget* m_frame;
    std::function<void(unsigned)> m_runCommand;
    QList<unsigned> m_held;
    // Looks again while commands wait.
    QTimer m_retry;
    // The dialog whose exec is ending, and the event loop level it ended at.
    QPointer<QWidget> m_closingDialog;
    // The window of the program that was made active last.
    QPointer<QWidget> m_lastActive;
    int m_closingLevel = 0;
};
