#pragma once
// The window that holds the document tabs (the main frame), as tabs and their views see it. The
// main frame implements it; start-up hands it to the frame factory of the document template.
#include <QString>

class CChildFrame;
class COrvendPDFView;
class QPoint;
class QRect;
class QWidget;

class IDocumentFrameHost {
public:
    // ---- tabs: one child frame per open document
    virtual void AddDocumentTab(CChildFrame* frame) = 0;
    // Selects the frame's tab.
    virtual void ActivateDocumentTab(CChildFrame* frame) = 0;
    // Takes the frame's tab away (the frame is closing).
    virtual void RemoveDocumentTab(CChildFrame* frame) = 0;
    // The frame of the selected tab, or null.
    virtual CChildFrame* GetActiveChildFrame() const = 0;
    // Re-titles the tab of the given frame, whether active or not.
    virtual void UpdateTabTitleOf(CChildFrame* frame, const QString& title, int modified, int encrypted) = 0;
    virtual void SetTabState(CChildFrame* frame, int state) = 0;

    // ---- the active document view and the receiver of the tool-pane commands
    virtual void SetActiveDocView(COrvendPDFView* view) = 0;
    virtual void SetToolPaneOwner(QWidget* owner) = 0;

    // ---- reading or page mode, shared by every tab
    virtual int IsPageOrganizerMode() const = 0;
    virtual void SetPageOrganizerMode(int mode) = 0;

    // ---- full screen
    virtual int IsFullScreen() const = 0;
    virtual void EnterFullScreen() = 0;
    virtual void ExitFullScreen() = 0;

    // ---- the tool pane's boxes
    // The page-range box of the "页面" tab without '-' at either end and with one ',' appended;
    // "" when it is empty or missing.
    virtual QString GetPageRangeText() const = 0;
    virtual void SetPageRangeText(const QString& text) = 0;
    // The text of the search box.
    virtual QString GetFindText() const = 0;
    virtual void SetFindText(const QString& text) = 0;

    // ---- the main window's own commands (help, About, the support pages), which the tab's
    // views hand on: true when it carried the command out.
    virtual bool ExecuteFrameCommand(unsigned commandId) = 0;
    // The document area replaces the start page (a tab became active).
    virtual void ShowStartPage(int show) = 0;
    // The window that owns prompts and message boxes.
    virtual QWidget* FrameWindow() = 0;

    // ---- the tool pane as floating panes see it
    // The command of the tool-pane element under a screen point (and its screen rectangle when
    // rect is not null); -1 for none.
    virtual int ToolPaneHitTest(const QPoint& screenPoint, QRect* rect) const = 0;
    // True when the screen point lies on the tool pane.
    virtual bool IsPointInWindow(const QPoint& screenPoint) const = 0;
    // Unchecks the element of the command and makes "Hand" current.
    virtual void ResetToolButton(unsigned commandId) = 0;

protected:
    ~IDocumentFrameHost() = default;
};
