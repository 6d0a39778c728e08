#pragma once
// COrvendPDFView: the container view of a document tab, through which the main frame's commands
// reach the document. It shows nothing itself: it owns the reading container (page view and
// navigation panel) and, once page mode has been shown, the full-window page-thumbnail view;
// exactly one of them is visible. Reading or page mode is one flag of the main frame, shared by
// every tab.
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "contracts/CommandIds.h"
#include "document/model/IDocumentPageSource.h"
#include "document/view/IPageViewContainer.h"

class CChildFrame;
class IDocumentFrameHost;
class COrvEdt_PDFView;
class COrvEdt_ShowView;
class COrvendPDFDoc;
class ICommandHandler;
class IHost;

class COrvendPDFView : public QWidget, public IDocumentPageSource, public IPageViewContainer {
    Q_OBJECT
public:
    // The private "go to page" message: the page number counted from 1.
    static constexpr unsigned kGoToPageMessage = 0x812E;

    // Shows the translation tips (a dialog of the online features, handed in at start-up) before
    // the translate-text mode is switched on; owner is the window to centre on.
    using TranslateTipsHandler = std::function<void(QWidget* owner)>;
    static void SetTranslateTipsHandler(TranslateTipsHandler handler);

    // The view of a document inside its child frame (which may be null in tests).
    COrvendPDFView(COrvendPDFDoc* document, CChildFrame* frame);
    ~COrvendPDFView() override;

    // Window creation: registers with the frame and the document, makes the reading container
    // and shows the mode the main frame's flag asks for. False when the container cannot be made.
    bool Create();
    // Binds the page view to the document and adds the tab to the main frame.
    void OnInitialUpdate();
    // Follows the main frame's mode flag when activated; the document area replaces the start page.
    void OnActivateView(bool activate);

    COrvendPDFDoc* GetDocument() const { return m_document; }
    COrvEdt_ShowView* GetShowView() const { return m_showView; }
    COrvEdt_PDFView* GetPDFView() const;
    // The page organiser of page mode, null until page mode was first shown (or without one).
    QWidget* GetPageOrganizer() const { return m_organizer; }
    int IsNavigationPaneShown() const;

    // The mode switch.
    void ShowPageOrganizer();
    void ShowReadingView();
    // The document took up a new engine document: the page view rebuilds over it.
    void ResetForReload();
    // Ends the page view's search: no search text, no hits, no find bar.
    void OnFindClose();
    // The "go to page" message; the page view's answer, 0 without one.
    int OnGoToPageMessage(int pageNumber);

    // Runs a command sent to this view; commands the view does not know go to the handlers that
    // modules contributed through the host. False when nobody took it. A command that the update
    // rules disable is consumed without effect.
    bool ExecuteCommand(unsigned commandId);

    // How a tool-pane element of a command looks: enabled, and whether its mark is set.
    struct CommandState {
        bool enabled = true;
        bool checked = false;
    };
    // Applies the view's update rule for the command to state, or a contributed handler's;
    // false (state untouched) for a command without a rule. A command whose subsystem is not
    // there (no tool of its name, no handler that knows it) is disabled.
    bool UpdateCommandState(unsigned commandId, CommandState* state) const;

    // Pictures dropped on the main window; false when they could not be placed (see the page view).
    // A document that may not be changed refuses them with its protection message (true: the
    // user has been told).
    bool InsertImages(const QStringList& paths);
    // The main window that holds the tab, or null.
    IDocumentFrameHost* FrameHost() const override { return MainFrame(); }

    // The permission checks of the tool and page-design commands: pass when the document allows
    // it, else ask for the permissions password; refused with message 34135 when the document
    // still has no owner rights.
    bool CheckAnnotatePermission();
    bool CheckModifyPermission();
    bool CheckAssemblePermission();

    // The pages a range text ("1-3,5,") names, as sorted indices without repeats, within
    // 0 … pageCount − 1; an empty text names none.
    static QList<int> PagesOfRange(const QString& text, int pageCount);

    // IDocumentPageSource: the pages of the page view.
    IPage* GetPage(int index) override;
    IPage* FindPageById(int handle) override;
    QList<IPage*> GetVisiblePages() override;
    QList<IPage*> GetMadePages() override;
    int GetCurrentPageIndex() override;

protected:
    bool ContributedCommandState(unsigned commandId, CommandState* state) const;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    IDocumentFrameHost* MainFrame() const;
    IHost* Host() const;
    void LayOutChildren();
    // The tool name that marks the command's element, or null when it has no such rule.
    static const char* MarkingToolOf(unsigned commandId);
    // Translate-text mode on (after the tips) with "SelectText", or off with "Hand".
    void ToggleTranslateMode();
    bool RunToolCommand(unsigned commandId);
    bool CheckPermission(int which);
    void RunUndo(bool redo);
    void RotatePages(int quarterTurns);

    COrvendPDFDoc* m_document;
    CChildFrame* m_frame;
    COrvEdt_ShowView* m_showView = nullptr;
    // Makes the page organiser of page mode once, from the module that contributes one
    // (IPaneProvider, place kPageOrganizer); without one page mode keeps the reading container.
    void CreatePageOrganizer();
    ICommandHandler* OrganizerCommands() const;
    bool OrganizerShown() const;

    bool m_pageModeShown = false;
    QPointer<QWidget> m_organizer;
};
