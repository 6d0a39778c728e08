#pragma once
// When a floating annotation pane goes away by itself: a press anywhere outside it, Esc, the
// pointer moving onto a tool-pane button other than the pane's own, onto the tool pane at all
// (the action pane), or out of the pane after it had been inside (the property panes). While the
// pane is shown the rules watch the program's input through an application event filter; while
// one of the pane's own popups (a list, the colour picker, the colour dialog) is open they rest.
#include <QObject>
#include <QPointer>

#include <functional>

class COrvEdt_PDFView;
class IDocumentFrameHost;
class QPoint;
class QWidget;

class CPaneHideRules : public QObject {
    Q_OBJECT
public:
    explicit CPaneHideRules(QWidget* pane);
    ~CPaneHideRules() override;

    // The tool-pane button the pane belongs to (-1: none).
    void SetCommand(int commandId) { m_commandId = commandId; }
    int Command() const { return m_commandId; }
    // The page view whose main window's tool pane is watched, and which takes the pane's keys
    // when keysToView is set (otherwise keys meant for the pane are dropped).
    void SetView(COrvEdt_PDFView* view, bool keysToView);
    void SetHideOnLeave(bool on) { m_hideOnLeave = on; }
    void SetHideOverToolPane(bool on) { m_hideOverToolPane = on; }
    // A press outside hides the pane here (a popup window closes itself on such a press and
    // handles the press in its own mouse handler instead).
    void SetWatchPresses(bool on) { m_watchPresses = on; }
    // What the pane is about is still there (its annotation): asked after every repaint of the
    // view, which follows every change that takes an annotation away (a key, undo, the comment
    // list); the pane hides once it answers false.
    void SetSubjectAlive(std::function<bool()> alive) { m_subjectAlive = std::move(alive); }

    // Start when the pane is shown, stop when it is hidden.
    void Start();
    void Stop();

    // Whether the screen point lies on the pane's own tool-pane button.
    bool IsOwnButton(const QPoint& screenPoint) const;
    // Resets the pane's tool (its button unchecked, "Hand" current).
    void ResetOwnTool() const;
    // Applies the pointer rules for a pointer at the screen point.
    void OnPointer(const QPoint& screenPoint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IDocumentFrameHost* FrameHost() const;
    bool BelongsToPane(QObject* object) const;
    void HidePane();
    void CheckSubjectSoon();

    QWidget* m_pane;
    QPointer<COrvEdt_PDFView> m_view;
    int m_commandId = -1;
    bool m_keysToView = false;
    bool m_hideOnLeave = false;
    bool m_hideOverToolPane = false;
    bool m_watchPresses = true;
    bool m_inside = false;
    bool m_started = false;
    bool m_subjectCheckPending = false;
    std::function<bool()> m_subjectAlive;
};
