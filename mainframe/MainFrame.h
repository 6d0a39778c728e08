#pragma once
// The program's main window. For now a plain frame whose central widget holds the document tabs;
// the window chrome (title bar, tool panes, own tab bar) joins it when that subsystem is built.
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include "document/frame/IDocumentFrameHost.h"

class CChildFrame;
class COrvendPDFView;
class QTabWidget;

class CMainFrame : public QMainWindow, public IDocumentFrameHost {
    Q_OBJECT
public:
    CMainFrame();

    // Creates the window; false when it cannot be made.
    bool LoadFrame();

    // Brings the window to the front, e.g. when a second start handed its files over.
    void BringToFront();

    // ---- document tabs: one child frame per open document
    QTabWidget* GetTabWidget() const { return m_tabs; }
    void AddDocumentTab(CChildFrame* frame) override;
    // Selects the frame's tab.
    void ActivateDocumentTab(CChildFrame* frame) override;
    void RemoveDocumentTab(CChildFrame* frame) override;
    // The frame of the selected tab, or null.
    CChildFrame* GetActiveChildFrame() const override;
    // Rewrites the active tab's text: the frame's document title (the given title when that is
    // empty), without a ".pdf" ending, then "[encrypted]" and "*" marks.
    void UpdateTabTitle(const QString& title, int modified, int encrypted);
    // The same for the tab of a given frame, whether active or not.
    void UpdateTabTitleOf(CChildFrame* frame, const QString& title, int modified, int encrypted) override;
    // The tab text for a document title with its marks.
    static QString MakeTabText(const QString& title, int modified, int encrypted);
    void SetTabState(CChildFrame* frame, int state) override;
    // -1 when the frame has no tab.
    int GetTabState(CChildFrame* frame) const;

    // ---- the active document view and the receiver of the tool-pane commands
    COrvendPDFView* GetActiveDocView() const;
    void SetActiveDocView(COrvendPDFView* view) override;
    void SetToolPaneOwner(QWidget* owner) override { m_toolPaneOwner = owner; }
    QWidget* GetToolPaneOwner() const { return m_toolPaneOwner; }

    // ---- reading or page mode, shared by every tab
    int IsPageOrganizerMode() const override { return m_pageOrganizerMode; }
    void SetPageOrganizerMode(int mode) override { m_pageOrganizerMode = mode; }

    // ---- full screen (F11 enters, Esc leaves)
    int IsFullScreen() const override { return m_fullScreen; }
    void EnterFullScreen() override;
    void ExitFullScreen() override;

protected:
    // Every tab asks about its modified document first; one Cancel keeps the window open.
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCurrentTabChanged(int index);
    void OnTabCloseRequested(int index);
    int TabIndexOf(CChildFrame* frame) const;

    QTabWidget* m_tabs = nullptr;
    // Guarded, as the frames and views go with their tabs (kept as QWidget so that this header
    // needs only their names).
    QPointer<QWidget> m_activeFrame;
    QPointer<QWidget> m_activeDocView;
    QPointer<QWidget> m_toolPaneOwner;
    QHash<CChildFrame*, int> m_tabStates;
    int m_pageOrganizerMode = 0;
    int m_fullScreen = 0;
    QRect m_savedGeometry;
    bool m_wasMaximized = false;
};
