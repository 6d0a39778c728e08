/*
 * Switches a document tab between its reading container and a page organiser contributed by a host
 * module, and answers the document's requests for pages from the page view. Create registers with
 * the frame and the document and makes the container; OnInitialUpdate then adds the tab. The mode
 * flag belongs to the main frame, so OnActivateView brings a tab into line with it when the user
 * comes back to it. When the engine document is replaced, ResetForReload ends the search and
 * rebuilds both children over the new one.
 */
#include "document/frame/OrvendPDFView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "contracts/IHost.h"
#include "services/LangService.h"
#include "contracts/CommandIds.h"
#include "contracts/ICommandHandler.h"
#include "contracts/IPaneProvider.h"
#include "document/frame/ChildFrame.h"
#include "document/model/IDocumentFrameHost.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/FindBar.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewPages.h"
#include "document/view/PageViewFacade.h"
#include "document/view/PageViewCommands.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Document.h"

COrvendPDFView::COrvendPDFView(COrvendPDFDoc* document, CChildFrame* frame)
    : QWidget(frame), m_document(document), m_frame(frame)
{
    // Lets the view take the focus by click or Tab, so that keyPressEvent can receive keys
    // directly.
    setFocusPolicy(Qt::StrongFocus);
    // Synchronous: the views let go of the old engine document's pages before the document
    // releases it.
    if (m_document)
        connect(m_document, &COrvendPDFDoc::EngineDocumentReplaced, this, &COrvendPDFView::ResetForReload);
}

COrvendPDFView::~COrvendPDFView()
{
    // The search ends with the view; the document stops asking this view for pages.
    OnFindClose();
    // The document is used here, so it has to outlive this view; CChildFrame deletes the view
    // before it calls the document closer.
    if (m_document)
        m_document->SetPageSource(nullptr);
}

IDocumentFrameHost* COrvendPDFView::MainFrame() const
{
    return m_frame ? m_frame->GetMainFrame() : nullptr;
}

IHost* COrvendPDFView::Host() const
{
    return m_document ? m_document->Host() : nullptr;
}

bool COrvendPDFView::Create()
{
    // Registered before anything can fail: when Create returns false, deleting the frame also
    // deletes this view through that pointer.
    if (m_frame)
        m_frame->SetDocView(this);
    auto* container = new COrvEdt_ShowView(m_document, this);
    if (!container->Create()) {
        delete container;
        return false;
    }
    m_showView = container;
    if (m_document)
        m_document->SetPageSource(this);
    // Queued: pages come into view in the middle of a paint, and the check may ask the user.
    if (COrvEdt_PDFView* pageView = GetPDFView(); pageView && m_document)
        connect(pageView, &COrvEdt_PDFView::PageComingIntoView, m_document, &COrvendPDFDoc::CheckSourceAfterPageLoad,
                Qt::QueuedConnection);
    LayOutChildren();
    // Without a main frame there is no mode flag to follow, and the reading container is left as
    // it was made.
    if (IDocumentFrameHost* mainFrame = MainFrame()) {
        if (mainFrame->IsPageOrganizerMode())
            ShowPageOrganizer();
        else
            ShowReadingView();
    }
    return true;
}

void COrvendPDFView::OnInitialUpdate()
{
    if (COrvEdt_PDFView* pageView = GetPDFView())
        pageView->OnInitialUpdate();
    IDocumentFrameHost* mainFrame = MainFrame();
    // A document that has no engine document gets no tab.
    if (mainFrame && m_frame && m_document && m_document->GetEngineDocument())
        mainFrame->AddDocumentTab(m_frame);
}

void COrvendPDFView::OnActivateView(bool activate)
{
    IDocumentFrameHost* mainFrame = MainFrame();
    if (!mainFrame)
        return;
    if (activate) {
        if (mainFrame->IsPageOrganizerMode())
            ShowPageOrganizer();
        else
            ShowReadingView();
        // The keys go to the document the user now looks at.
        if (COrvEdt_PDFView* pageView = GetPDFView(); pageView && m_showView && m_showView->isVisibleTo(this))
            pageView->setFocus(Qt::OtherFocusReason);
    }
    // Runs on deactivation too, not just when the tab comes to the front.
    mainFrame->ShowStartPage(0);
}

COrvEdt_PDFView* COrvendPDFView::GetPDFView() const
{
    return m_showView ? m_showView->GetPDFView() : nullptr;
}

int COrvendPDFView::IsNavigationPaneShown() const
{
    // Gives 0 in page mode even if the panel is expanded, because the container around it is
    // hidden.
    return (m_showView && m_showView->isVisibleTo(this) && m_showView->IsNavPanelExpanded()) ? 1 : 0;
}

void COrvendPDFView::CreatePageOrganizer()
{
    IHost* host = m_document ? m_document->Host() : nullptr;
    // Stops at the first provider that delivers a pane; one that returns null lets the search go
    // on.
    for (int i = 0; host && !m_organizer && i < host->GetPaneProviderCount(); ++i) {
        IPaneProvider* provider = host->GetPaneProvider(i);
        if (provider->GetPlace() == IPaneProvider::kPageOrganizer)
            m_organizer = provider->CreatePane(m_document, GetPDFView() ? &GetPDFView()->PageView() : nullptr, this);
    }
    // A pane made after the last resize would otherwise keep its own default size until the next
    // one.
    if (m_organizer)
        m_organizer->setGeometry(rect());
}

ICommandHandler* COrvendPDFView::OrganizerCommands() const
{
    // Null when there is no organiser or when its widget does not handle commands, so callers have
    // to check.
    return dynamic_cast<ICommandHandler*>(m_organizer.data());
}

bool COrvendPDFView::OrganizerShown() const
{
    return m_organizer && m_organizer->isVisibleTo(this);
}

void COrvendPDFView::ShowPageOrganizer()
{
    m_pageModeShown = true;
    if (!m_organizer)
        CreatePageOrganizer();
    // Without an organiser the document stays in view (the page commands then work on the pages
    // of the page-range box).
    if (m_organizer) {
        m_organizer->show();
        if (m_showView)
            m_showView->hide();
    }
    // The shared flag is set even when no organiser could be made, so other tabs follow into page
    // mode when they are activated.
    if (IDocumentFrameHost* mainFrame = MainFrame())
        mainFrame->SetPageOrganizerMode(1);
    if (IHost* host = Host())
        host->SetCurrentTool("Hand", 1);
}

void COrvendPDFView::ShowReadingView()
{
    // Hidden and not deleted, so the next switch to page mode finds the same organiser. The
    // current tool stays as page mode left it.
    if (m_organizer)
        m_organizer->hide();
    if (m_showView)
        m_showView->show();
    if (IDocumentFrameHost* mainFrame = MainFrame())
        mainFrame->SetPageOrganizerMode(0);
}

void COrvendPDFView::ResetForReload()
{
    // A search holds text pages of the old document.
    OnFindClose();
    if (m_showView)
        m_showView->Reset();
    // The organiser was made over the old engine document: it is made anew when shown.
    const bool organizerShown = m_organizer && m_organizer->isVisibleTo(this);
    // The guarded pointer becomes null with the delete, which is what makes ShowPageOrganizer
    // create a new pane. A hidden organiser is just dropped, and the next switch to page mode
    // makes one.
    delete m_organizer.data();
    if (organizerShown)
        ShowPageOrganizer();
}

void COrvendPDFView::OnFindClose()
{
    // Comes before the page view check, so the main frame's search text is cleared even when
    // Create failed and there is no page view. The destructor relies on this method coping with
    // such a half-built view.
    if (IDocumentFrameHost* mainFrame = MainFrame())
        mainFrame->SetFindText(QString());
    COrvEdt_PDFView* pageView = GetPDFView();
    if (!pageView)
        return;
    pageView->ClearSearchHighlights();
    if (CFindBar* findBar = pageView->Commands().GetFindBar())
        findBar->hide();
}

int COrvendPDFView::OnGoToPageMessage(int pageNumber)
{
    COrvEdt_PDFView* pageView = GetPDFView();
    if (!pageView)
        return 0;
    pageView->OnGoToPageMessage(pageNumber);
    // 1 means that a page view took the message, not that the page number exists.
    return 1;
}

IPage* COrvendPDFView::GetPage(int index)
{
    // This and the following page queries can be called before the container exists or after its
    // page view has gone; they then answer null, an empty list or -1.
    COrvEdt_PDFView* pageView = GetPDFView();
    return pageView ? pageView->GetPage(index) : nullptr;
}

IPage* COrvendPDFView::FindPageById(int handle)
{
    COrvEdt_PDFView* pageView = GetPDFView();
    return pageView ? pageView->FindPageById(handle) : nullptr;
}

QList<IPage*> COrvendPDFView::GetVisiblePages()
{
    COrvEdt_PDFView* pageView = GetPDFView();
    return pageView ? pageView->Pages().GetVisiblePages() : QList<IPage*>();
}

QList<IPage*> COrvendPDFView::GetMadePages()
{
    COrvEdt_PDFView* pageView = GetPDFView();
    return pageView ? pageView->Pages().GetMadePages() : QList<IPage*>();
}

int COrvendPDFView::GetCurrentPageIndex()
{
    COrvEdt_PDFView* pageView = GetPDFView();
    // -1 stands for no page view, since 0 is the index of the first page.
    return pageView ? pageView->GetCurrentPageIndex() : -1;
}

void COrvendPDFView::LayOutChildren()
{
    // Both children get the full area, the hidden one included, so switching modes needs no new
    // layout.
    if (m_showView)
        m_showView->setGeometry(rect());
    if (m_organizer)
        m_organizer->setGeometry(rect());
}

void COrvendPDFView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A window without width or height moves no child.
    if (width() > 0 && height() > 0)
        LayOutChildren();
}

void COrvendPDFView::keyPressEvent(QKeyEvent* event)
{
    IDocumentFrameHost* mainFrame = MainFrame();
    // F11 just enters full screen and Escape just leaves it: a second F11 changes nothing.
    if (mainFrame && event->key() == Qt::Key_F11 && !mainFrame->IsFullScreen())
        mainFrame->EnterFullScreen();
    else if (mainFrame && event->key() == Qt::Key_Escape && mainFrame->IsFullScreen())
        mainFrame->ExitFullScreen();
    // Called for handled keys as well; the base class ignores a key it has no use for, so the
    // event goes on to the parent widget.
    QWidget::keyPressEvent(event);
}

void COrvendPDFView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // The texts of the cut, copy and paste items of the same menu elsewhere in the program.
    const auto add = [&](unsigned textId, unsigned id) {
        QAction* action = menu.addAction(LoadLangString("OrvendPDF", textId));
        // The id is captured by value because the call to add has long returned when the item is
        // chosen.
        connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    };
    add(32834, cmd::kEditCut);
    add(32835, cmd::kEditCopy);
    add(32836, cmd::kEditPaste);
    // Blocks until the menu closes, which is why the menu and its actions can live on the stack.
    menu.exec(event->globalPos());
}
