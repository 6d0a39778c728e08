#include "document/frame/OrvendPDFView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "app/Host.h"
#include "contracts/CommandIds.h"
#include "contracts/ICommandHandler.h"
#include "contracts/IPaneProvider.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/IDocumentFrameHost.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/tools/FindBar.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Document.h"

COrvendPDFView::COrvendPDFView(COrvendPDFDoc* document, CChildFrame* frame)
    : QWidget(frame), m_document(document), m_frame(frame)
{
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
    LayOutChildren();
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
    if (mainFrame && m_frame && m_document && m_document->GetEngineDocument())
        mainFrame->AddDocumentTab(m_frame);
}

void COrvendPDFView::OnActivateView(bool activate)
{
    IDocumentFrameHost* mainFrame = MainFrame();
    if (activate && mainFrame) {
        if (mainFrame->IsPageOrganizerMode())
            ShowPageOrganizer();
        else
            ShowReadingView();
    }
}

COrvEdt_PDFView* COrvendPDFView::GetPDFView() const
{
    return m_showView ? m_showView->GetPDFView() : nullptr;
}

int COrvendPDFView::IsNavigationPaneShown() const
{
    return (m_showView && m_showView->isVisibleTo(this) && m_showView->IsNavPanelExpanded()) ? 1 : 0;
}

void COrvendPDFView::CreatePageOrganizer()
{
    CHost* host = m_document ? m_document->Host() : nullptr;
    for (int i = 0; host && !m_organizer && i < host->GetPaneProviderCount(); ++i) {
        IPaneProvider* provider = host->GetPaneProvider(i);
        if (provider->GetPlace() == IPaneProvider::kPageOrganizer)
            m_organizer = provider->CreatePane(m_document, GetPDFView(), this);
    }
    if (m_organizer)
        m_organizer->setGeometry(rect());
}

ICommandHandler* COrvendPDFView::OrganizerCommands() const
{
    return dynamic_cast<ICommandHandler*>(m_organizer.data());
}

void COrvendPDFView::ShowPageOrganizer()
{
    m_pageModeShown = true;
    if (!m_organizer)
        CreatePageOrganizer();
    if (m_organizer)
        m_organizer->show();
    if (m_showView)
        m_showView->hide();
    if (IDocumentFrameHost* mainFrame = MainFrame())
        mainFrame->SetPageOrganizerMode(1);
    if (IHost* host = Host())
        host->SetCurrentTool("Hand", 1);
}

void COrvendPDFView::ShowReadingView()
{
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
    delete m_organizer.data();
    if (organizerShown)
        ShowPageOrganizer();
}

void COrvendPDFView::OnFindClose()
{
    COrvEdt_PDFView* pageView = GetPDFView();
    if (!pageView)
        return;
    pageView->ClearSearchHighlights();
    if (CFindBar* findBar = pageView->GetFindBar())
        findBar->hide();
}

int COrvendPDFView::OnGoToPageMessage(int pageNumber)
{
    COrvEdt_PDFView* pageView = GetPDFView();
    if (!pageView)
        return 0;
    pageView->OnGoToPageMessage(pageNumber);
    return 1;
}

const char* COrvendPDFView::MarkingToolOf(unsigned commandId)
{
    switch (commandId) {
    case cmd::kToolEditPara: return "EditPara";
    case cmd::kToolAddImage: return "AddImage";
    case cmd::kToolLink: return "RectLink";
    case cmd::kToolNote: return "Note";
    case cmd::kToolHighlight: return "Highlight";
    case cmd::kToolUnderline: return "Underline";
    case cmd::kToolStrikeOut: return "StrikeOut";
    case cmd::kToolReplace: return "Replace";
    case cmd::kToolInk: return "Ink";
    case cmd::kToolEraser: return "Eraser";
    case cmd::kToolLine: return "Line";
    case cmd::kToolRectangle: return "Rectangle";
    case cmd::kToolEllipse: return "Ellipse";
    case cmd::kToolPolyline: return "Polyline";
    case cmd::kToolPolygon: return "Polygon";
    case cmd::kToolHand: return "Hand";
    case cmd::kToolPlaceSign: return "PlaceSign";
    default: return nullptr;
    }
}

bool COrvendPDFView::UpdateCommandState(unsigned commandId, CommandState* state) const
{
    if (commandId == cmd::kToggleNavigationPanel) {
        state->checked = IsNavigationPaneShown() != 0;
        return true;
    }
    // In page mode the organiser answers for its page commands first.
    if (ICommandHandler* organizer = OrganizerCommands(); organizer && m_organizer->isVisibleTo(this))
        if (organizer->UpdateCommandState(m_document, commandId, &state->enabled, &state->checked))
            return true;
    IHost* host = Host();
    ITool* tool = host ? host->GetCurrentTool() : nullptr;
    const char* toolName = tool ? tool->GetName() : nullptr;
    if (!toolName || !*toolName)
        return ContributedCommandState(commandId, state);
    const auto isTool = [toolName](const char* name) { return qstrcmp(toolName, name) == 0; };
    if (const char* marking = MarkingToolOf(commandId)) {
        state->checked = isTool(marking);
        return true;
    }
    const bool translateMode = (host->GetModeFlags() & 1) != 0;
    if (commandId == cmd::kToolSelectText || commandId == cmd::kToolTranslateSelect) {
        state->checked = isTool("SelectText") && translateMode == (commandId == cmd::kToolTranslateSelect);
        return true;
    }
    // The engine document's own permission bits decide, not the document's full-rights answer.
    IPD_Document* engine = m_document ? m_document->GetEngineDocument() : nullptr;
    const int permissions = engine ? engine->GetPermissions() : 0;
    const bool assemble = permissions & 0x400;
    switch (commandId) {
    case cmd::kInsertPagesFromFile:
    case cmd::kInsertBlankPage:
    case cmd::kReplacePages:
    case cmd::kRotatePagesLeft:
    case cmd::kRotatePagesRight: state->enabled = assemble; return true;
    case cmd::kDeletePages: state->enabled = assemble && engine && engine->CountPages() >= 2; return true;
    case cmd::kExtractPages:
    case cmd::kSplitDocument: state->enabled = (permissions & 0x8) && (permissions & 0x20); return true;
    case cmd::kRemovePassword: state->enabled = m_document && !m_document->GetOpenPassword().isEmpty(); return true;
    default: return ContributedCommandState(commandId, state);
    }
}

bool COrvendPDFView::ExecuteCommand(unsigned commandId)
{
    CommandState state;
    if (UpdateCommandState(commandId, &state) && !state.enabled)
        return true;

    COrvEdt_PDFView* pageView = GetPDFView();
    const bool reading = m_showView && m_showView->isVisibleTo(this);
    switch (commandId) {
    case cmd::kTabPages:
        if (!m_pageModeShown || (m_showView && m_showView->isVisibleTo(this)))
            ShowPageOrganizer();
        return true;
    case cmd::kTabEdit:
    case cmd::kTabComment:
    case cmd::kTabProtect:
    case cmd::kTabConvert:
    case cmd::kTabSign:
    case cmd::kTabTools: ShowReadingView(); return true;
    case cmd::kFindClose: OnFindClose(); return true;
    case cmd::kToggleNavigationPanel:
        if (m_showView)
            m_showView->ToggleNavPanel();
        return true;
    case cmd::kEditCopy:
        if (reading && pageView)
            pageView->OnEditCopy();
        return true;
    case cmd::kEditCut:
        if (reading && pageView)
            pageView->OnEditCut();
        return true;
    case cmd::kEditPaste:
        // Consumed here: the page view pastes when it is the routed view itself.
        return true;
    default: {
        if (ICommandHandler* organizer = OrganizerCommands(); organizer && m_organizer->isVisibleTo(this))
            if (organizer->ExecuteCommand(m_document, commandId))
                return true;
        CHost* host = m_document ? m_document->Host() : nullptr;
        return host && host->RouteCommand(m_document, commandId);
    }
    }
}

bool COrvendPDFView::ContributedCommandState(unsigned commandId, CommandState* state) const
{
    CHost* host = m_document ? m_document->Host() : nullptr;
    return host && host->RouteCommandState(m_document, commandId, &state->enabled, &state->checked);
}

IPage* COrvendPDFView::GetPage(int index)
{
    COrvEdt_PDFView* pageView = GetPDFView();
    return pageView ? pageView->GetPage(index) : nullptr;
}

IPage* COrvendPDFView::FindPageById(int handle)
{
    COrvEdt_PDFView* pageView = GetPDFView();
    return pageView ? pageView->FindPageById(handle) : nullptr;
}

int COrvendPDFView::GetCurrentPageIndex()
{
    COrvEdt_PDFView* pageView = GetPDFView();
    return pageView ? pageView->GetCurrentPageIndex() : -1;
}

void COrvendPDFView::LayOutChildren()
{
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
    if (mainFrame && event->key() == Qt::Key_F11 && !mainFrame->IsFullScreen())
        mainFrame->EnterFullScreen();
    else if (mainFrame && event->key() == Qt::Key_Escape && mainFrame->IsFullScreen())
        mainFrame->ExitFullScreen();
    QWidget::keyPressEvent(event);
}

void COrvendPDFView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const auto add = [&](const char* text, unsigned id) {
        QAction* action = menu.addAction(QString::fromUtf8(text));
        connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    };
    add("剪切\tCtrl+X", cmd::kEditCut);
    add("复制\tCtrl+C", cmd::kEditCopy);
    add("粘贴\tCtrl+V", cmd::kEditPaste);
    menu.exec(event->globalPos());
}
