#include "document/frame/ChildFrame.h"

#include <QCloseEvent>

#include "document/model/IDocumentFrameHost.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/prompts/OrvEdt_SavePromptDlg.h"
#include "contracts/HostNotices.h"
#include "document/view/OrvEdt_PDFView.h"
#include "uikit/MaskWnd.h"

namespace {

int AskWithSavePrompt(const QString& title, QWidget* parent)
{
    COrvEdt_SavePromptDlg prompt(title, parent);
    return prompt.DoModal();
}

}  // namespace

CChildFrame::CChildFrame(IDocumentFrameHost* mainFrame) : m_mainFrame(mainFrame), m_savePrompt(&AskWithSavePrompt)
{
}

CChildFrame::~CChildFrame()
{
    // The views reach their frame (and through it the main window) as they go: they go while the
    // frame is still whole, not later among the plain widget's children.
    delete m_docView.data();
}

CChildFrame* CChildFrame::CreateForDocument(COrvendPDFDoc* document, IDocumentFrameHost* mainFrame,
                                            DocumentCloser closer)
{
    auto* frame = new CChildFrame(mainFrame);
    frame->SetDocumentCloser(std::move(closer));
    auto* view = new COrvendPDFView(document, frame);
    if (!view->Create()) {
        delete frame;
        return nullptr;
    }
    // The document's own tab follows its title and marks, whichever tab is active.
    QObject::connect(document, &COrvendPDFDoc::TabTitleChanged, frame,
                     [frame](const QString& title, int modified, int encrypted) {
                         if (frame->m_mainFrame)
                             frame->m_mainFrame->UpdateTabTitleOf(frame, title, modified, encrypted);
                     });
    view->OnInitialUpdate();
    if (!mainFrame)
        frame->resize(800, 600);
    return frame;
}

void CChildFrame::SetDocView(COrvendPDFView* view)
{
    m_docView = view;
}

COrvendPDFView* CChildFrame::GetDocView() const
{
    return static_cast<COrvendPDFView*>(m_docView.data());
}

COrvendPDFDoc* CChildFrame::GetActiveDocument() const
{
    COrvendPDFView* view = GetDocView();
    return view ? view->GetDocument() : nullptr;
}

QString CChildFrame::GetDocumentTitle() const
{
    COrvendPDFDoc* document = GetActiveDocument();
    return document ? document->GetTitle() : windowTitle();
}

void CChildFrame::OnMDIActivate(bool activate, CChildFrame* activated, CChildFrame* deactivated)
{
    if (activate) {
        if (m_mainFrame)
            m_mainFrame->ActivateDocumentTab(this);
        COrvendPDFView* view = activated ? activated->GetDocView() : nullptr;
        if (!view)
            return;
        if (m_mainFrame) {
            m_mainFrame->SetToolPaneOwner(view);
            m_mainFrame->SetActiveDocView(view);
        }
        view->OnActivateView(true);
        COrvendPDFDoc* document = view->GetDocument();
        if (document && document->GetEngineDocument())
            HostNotices::ToListeners(document->Host(),
                                         [&](IDocumentListener* l) { l->OnDocumentActivated(document); });
        return;
    }
    COrvendPDFView* view = deactivated ? deactivated->GetDocView() : nullptr;
    if (!view)
        return;
    view->OnActivateView(false);
    COrvendPDFDoc* document = view->GetDocument();
    if (document && document->GetEngineDocument())
        HostNotices::ToListeners(document->Host(),
                                     [&](IDocumentListener* l) { l->OnDocumentDeactivated(document); });
}

bool CChildFrame::ConfirmClose(const SavePrompt& prompt)
{
    // Text typed into a popup note becomes the annotation's before the question, so that it is
    // asked about and saved.
    if (COrvendPDFView* view = GetDocView())
        if (COrvEdt_PDFView* pageView = view->GetPDFView())
            pageView->CommitPopupNotes();
    COrvendPDFDoc* document = GetActiveDocument();
    if (!document || !document->IsModified())
        return true;
    const SavePrompt& ask = prompt ? prompt : m_savePrompt;
    switch (ask(document->GetTitle(), this)) {
    case COrvEdt_SavePromptDlg::Cancel:
        if (m_mainFrame)
            m_mainFrame->SetTabState(this, 1);
        return false;
    case COrvEdt_SavePromptDlg::Save:
        // A save that failed or was cancelled (a never-saved document whose file dialog was
        // closed) keeps the tab open with its edits: closing would lose them.
        if (!document->Save()) {
            if (m_mainFrame)
                m_mainFrame->SetTabState(this, 1);
            return false;
        }
        break;
    default: break;
    }
    return true;
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (m_askBeforeClosing && !ConfirmClose()) {
        event->ignore();
        return;
    }
    if (m_mainFrame)
        m_mainFrame->SetTabState(this, 1);
    m_closed = true;
    event->accept();
    COrvendPDFDoc* document = GetActiveDocument();
    // The views and panes go before their document; none of them waits for a runaway page.
    if (document)
        document->StopPageWork();
    if (m_docView)
        delete m_docView.data();
    if (document && m_closeDocument)
        m_closeDocument(document);
    OnDestroyed();
    deleteLater();
}

void CChildFrame::CloseWithoutAsking()
{
    m_askBeforeClosing = false;
    close();
}

void CChildFrame::OnDestroyed()
{
    if (!m_mainFrame)
        return;
    m_mainFrame->SetTabState(this, 0);
    m_mainFrame->RemoveDocumentTab(this);
    if (!m_mainFrame->GetActiveChildFrame()) {
        m_mainFrame->SetToolPaneOwner(nullptr);
        m_mainFrame->SetActiveDocView(nullptr);
    }
}

void CChildFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_docView)
        m_docView->setGeometry(rect());
}
