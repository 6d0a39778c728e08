// CMainFrame: a command's way to whoever carries it out (the frame's own commands, CFrameCommands,
// or the active tab's container view) and the commands of the frame that work on its tabs.
#include <QFileInfo>
#include <QMessageBox>

#include "services/LangService.h"
#include "contracts/CommandIds.h"
#include "contracts/IHost.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "home/FileListStore.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/FrameCommands.h"
#include "mainframe/MainFrame.h"
#include "uikit/ProgressPopup.h"

bool CMainFrame::OnCommand(unsigned commandId)
{
    bool enabled = true, checked = false;
    GetCommandState(commandId, &enabled, &checked);
    // A command its update rule disables is consumed without effect.
    if (!enabled)
        return true;
    if (m_commands->Run(commandId))
        return true;
    return m_commands->RouteToView(commandId);
}

bool CMainFrame::ExecuteFrameCommand(unsigned commandId)
{
    return m_commands->Execute(commandId);
}

void CMainFrame::GetCommandState(unsigned commandId, bool* enabled, bool* checked) const
{
    *enabled = true;
    *checked = false;
    if (m_commands->State(commandId, enabled, checked))
        return;
    COrvendPDFView* view = m_homePageShown ? nullptr : GetActiveDocView();
    if (!view) {
        // Without a document nothing that works on one is offered.
        *enabled = false;
        return;
    }
    COrvendPDFView::CommandState state;
    if (view->UpdateCommandState(commandId, &state)) {
        *enabled = state.enabled;
        *checked = state.checked;
    }
}

void CMainFrame::OpenRecentFile(int index)
{
    CFileListStore store;
    if (index < 0 || index >= store.GetRecentFileCount())
        return;
    QString path;
    store.GetRecentFile(index, &path, nullptr);
    if (QFileInfo::exists(path)) {
        if (m_services.host)
            m_services.host->OpenDocumentFile(path);
        return;
    }
    const auto answer = QMessageBox::question(this, QStringLiteral("OrvendPDF"), LoadLangString("OrvendPDF", 34446),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        store.RemoveRecentFile(index);
}

void CMainFrame::OnCloseTab()
{
    if (CDocTabBar* bar = GetTabBar())
        bar->CloseRightClickedTab();
}

void CMainFrame::OnSaveToCloud()
{
    COrvendPDFView* view = GetActiveDocView();
    COrvendPDFDoc* document = view ? view->GetDocument() : nullptr;
    if (!document || !m_services.uploadToCloud)
        return;
    if (document->IsUntitled()) {
        document->Save();
        return;
    }
    const QString path = document->GetPathName();
    CProgressPopup progress(this, LoadLangString("OrvendPDF", 34447), true);
    progress.SetText(LoadLangString("OrvendPDF", 34447));
    progress.SetRange(0, 100, 1);
    progress.SetPos(0);
    progress.BeginModal(QStringLiteral("Progress"), true);
    const bool uploaded = m_services.uploadToCloud(path, QFileInfo(path).fileName(), &progress);
    progress.Hide();
    // A failed upload is told, not passed over as done.
    if (!uploaded && !progress.IsCancelled())
        QMessageBox::warning(this, QStringLiteral("OrvendPDF"), LoadLangString("OrvendPDF", 34608));
}

void CMainFrame::OnFind()
{
    COrvendPDFView* view = GetActiveDocView();
    if (COrvEdt_PDFView* pageView = view ? view->GetPDFView() : nullptr)
        pageView->OnFind();
}
