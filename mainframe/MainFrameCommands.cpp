// CMainFrame: the commands the frame carries out itself, the ones it hands to the active tab's
// container view, their update rules and the keys.
#include <QFileInfo>
#include <QKeySequence>
#include <QMessageBox>
#include <QShortcut>

#include "services/LangService.h"
#include "contracts/CommandIds.h"
#include "contracts/IHost.h"
#include "conversion/ConversionModule.h"
#include "conversion/CreateFromFile.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/prompts/BlankPageSettingDlg.h"
#include "document/view/OrvEdt_PDFView.h"
#include "home/FileListStore.h"
#include "mainframe/AboutDlg.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/MainFrame.h"
#include "online/TranslationKeysDlg.h"
#include "uikit/ProgressPopup.h"

namespace {

bool IsRecentFileCommand(unsigned command, int* index)
{
    if (command >= cmd::kRecentFileFirst && command <= cmd::kRecentFileFifth) {
        *index = int(command - cmd::kRecentFileFirst);
        return true;
    }
    if (command >= cmd::kRecentFileSixth && command <= cmd::kRecentFileTenth) {
        *index = 5 + int(command - cmd::kRecentFileSixth);
        return true;
    }
    return false;
}

bool IsLanguageCommand(unsigned command)
{
    return CMainFrame::LanguageOfCommand(command) != 0;
}

bool IsTabCommand(unsigned command)
{
    return command >= cmd::kTabEdit && command <= cmd::kTabTools;
}

// Commands of subsystems not built yet that only the frame issues: shown disabled.
bool IsUnbuiltFrameCommand(unsigned command)
{
    switch (command) {
    case cmd::kCreateFromMsWord:
    case cmd::kCreateFromPowerPoint:
    case cmd::kCreateFromMsExcel:
    case cmd::kCreateFromImages:  // conversion and batch work
    case cmd::kMergePdf:
    case cmd::kExportToWord:
    case cmd::kExportToPpt:
    case cmd::kExportToExcel:
    case cmd::kNoEffect32772:
    case cmd::kNoEffect33009: return true;
    default: return false;
    }
}

// The keys of the menus' labels and the framework's standard keys of the commands the program routes.
struct KeyCommand {
    QKeySequence keys;
    unsigned command;
};

}  // namespace

void CMainFrame::CreateShortcuts()
{
    const KeyCommand keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), cmd::kFileOpen},
        {QKeySequence(Qt::CTRL | Qt::Key_S), cmd::kFileSave},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), cmd::kFileSaveAs},
        {QKeySequence(Qt::CTRL | Qt::Key_P), cmd::kFilePrint},
        {QKeySequence(Qt::CTRL | Qt::Key_D), cmd::kDocumentProperties},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), cmd::kAppExit},
        {QKeySequence(Qt::CTRL | Qt::Key_C), cmd::kEditCopy},
        {QKeySequence(Qt::CTRL | Qt::Key_X), cmd::kEditCut},
        {QKeySequence(Qt::CTRL | Qt::Key_V), cmd::kEditPaste},
        {QKeySequence(Qt::CTRL | Qt::Key_A), cmd::kEditSelectAll},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), cmd::kEditUndo},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), cmd::kEditRedo},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), cmd::kEditRedo},
        {QKeySequence(Qt::CTRL | Qt::Key_F), cmd::kEditFind},
        // The keys that close a tab wherever tabs are: the desktop's and Windows' habit.
        {QKeySequence(Qt::CTRL | Qt::Key_W), cmd::kFileClose},
        {QKeySequence(Qt::CTRL | Qt::Key_F4), cmd::kFileClose},
        // Plus sits on the "=" key of most keyboards: Ctrl+= zooms in without Shift.
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), cmd::kZoomIn},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), cmd::kZoomIn},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), cmd::kZoomOut},
    };
    for (const KeyCommand& entry : keys) {
        auto* shortcut = new QShortcut(entry.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        const unsigned command = entry.command;
        connect(shortcut, &QShortcut::activated, this, [this, command] { OnCommand(command); });
    }
}

bool CMainFrame::OnCommand(unsigned commandId)
{
    bool enabled = true, checked = false;
    GetCommandState(commandId, &enabled, &checked);
    // A command its update rule disables is consumed without effect.
    if (!enabled)
        return true;
    if (RunFrameCommand(commandId))
        return true;
    return RouteToView(commandId);
}

bool CMainFrame::RunFrameCommand(unsigned commandId)
{
    int recent = -1;
    if (IsRecentFileCommand(commandId, &recent)) {
        OpenRecentFile(recent);
        return true;
    }
    if (IsLanguageCommand(commandId)) {
        SwitchLanguage(commandId);
        return true;
    }
    switch (commandId) {
    case cmd::kStartPage: OnStartPage(); return true;
    case cmd::kInvoiceAssistant: OnInvoiceAssistant(); return true;
    case cmd::kFileOpen: OnFileOpen(); return true;
    case cmd::kAppExit: close(); return true;
    case cmd::kNewBlankDocument:
    case cmd::kCreateBlankDocument: OnNewBlankDocument(); return true;
    case cmd::kNewBlankFile:
        if (!SaveFirst())
            OnNewBlankDocument();
        return true;
    case cmd::kCloseTab: OnCloseTab(); return true;
    case cmd::kFileClose: OnFileClose(); return true;
    case cmd::kCreateFromOfd:
        if (!SaveFirst())
            OnCreateFromOfd();
        return true;
    case cmd::kCreateFromWord:
    case cmd::kCreateFromExcel:
    case cmd::kCreateFromPpt:
    case cmd::kCreateFromImage:
    case cmd::kCreateFromText:
        if (!SaveFirst())
            OnCreateFromFile(commandId);
        return true;
    // The view's PNG export, once the document has a file.
    case cmd::kExportToImage: return SaveFirst();
    case cmd::kPrintTab: RouteToView(cmd::kFilePrint); return true;
    case cmd::kPrintAll: OnPrintAll(); return true;
    case cmd::kSaveToCloud: OnSaveToCloud(); return true;
    case cmd::kAccount: OnAccountButton(); return true;
    case cmd::kFeedback:
    case cmd::kTechSupport:
    case cmd::kHelpPage:
    case cmd::kAbout:
    case cmd::kAppAbout: return ExecuteFrameCommand(commandId);
    case cmd::kCheckForUpdates: OnCheckForUpdates(); return true;
    case cmd::kTranslationKeys: return ExecuteFrameCommand(commandId);
    case cmd::kEditFind: OnFind(); return true;
    case cmd::kSetDefaultReader:
        if (m_services.registerDefaultReader)
            m_services.registerDefaultReader();
        return true;
    default: return false;
    }
}

bool CMainFrame::ExecuteFrameCommand(unsigned commandId)
{
    if (IsLanguageCommand(commandId)) {
        SwitchLanguage(commandId);
        return true;
    }
    switch (commandId) {
    case cmd::kFeedback: OpenWebPage(QStringLiteral("/userFeedback?type=3")); return true;
    case cmd::kTechSupport: OpenWebPage(QStringLiteral("/")); return true;
    // The user manual shares its id with the "工具" tab; only the settings menu asks for it here.
    case cmd::kTabTools: OpenWebPage(QStringLiteral("/guide/introduction")); return true;
    case cmd::kHelpPage: OpenWebPage(QStringLiteral("/plus/list.php?tid=28")); return true;
    case cmd::kAbout:
    case cmd::kAppAbout: OnAbout(); return true;
    // The settings menu's own item: its choice comes here, not along the command route.
    case cmd::kCheckForUpdates: OnCheckForUpdates(); return true;
    case cmd::kTranslationKeys: {
        CTranslationKeysDlg keys(this);
        keys.exec();
        return true;
    }
    default: return false;
    }
}

// Every open document, tab by tab, printed at once on the default printer without the dialog.
void CMainFrame::OnPrintAll()
{
    // A print runs events: a tab may be gone by the time its turn comes.
    QList<QPointer<CChildFrame>> frames;
    for (CChildFrame* frame : ChildFrames())
        frames.append(frame);
    for (const QPointer<CChildFrame>& frame : frames)
        if (frame && frame->GetDocView())
            frame->GetDocView()->ExecuteCommand(cmd::kPrintAll);
}

bool CMainFrame::RouteToView(unsigned commandId)
{
    COrvendPDFView* view = GetActiveDocView();
    if (!view || m_homePageShown)
        // The tabs switch the tool pane's row even without a document; the rest needs one.
        return IsTabCommand(commandId);
    // Paste, select all and find work in the page view, the view the user works in.
    COrvEdt_PDFView* pageView = view->GetPDFView();
    const bool reading = view->GetShowView() && view->GetShowView()->isVisibleTo(view);
    if (pageView && reading && (commandId == cmd::kEditPaste || commandId == cmd::kEditSelectAll))
        return pageView->ExecuteCommand(commandId);
    return view->ExecuteCommand(commandId);
}

void CMainFrame::GetCommandState(unsigned commandId, bool* enabled, bool* checked) const
{
    *enabled = true;
    *checked = false;
    if (FrameCommandState(commandId, enabled, checked))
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

bool CMainFrame::FrameCommandState(unsigned commandId, bool* enabled, bool* checked) const
{
    int recent = -1;
    if (IsRecentFileCommand(commandId, &recent))
        return true;
    if (const int language = LanguageOfCommand(commandId)) {
        // Language 0 is the built-in texts, Simplified Chinese: its item shows it in use.
        constexpr int kSimplifiedChinese = 6;
        const int stored = GetLanguageSetting();
        *checked = stored == language || (stored == 0 && language == kSimplifiedChinese);
        return true;
    }
    if (IsUnbuiltFrameCommand(commandId)) {
        *enabled = false;
        return true;
    }
    if (IsTabCommand(commandId))
        return true;
    switch (commandId) {
    case cmd::kStartPage:
    case cmd::kInvoiceAssistant:
    case cmd::kSettingsMenu:
    case cmd::kMinimize:
    case cmd::kMaximize:
    case cmd::kCloseWindow:
    case cmd::kFileMenu:
    case cmd::kFileOpen:
    case cmd::kAppExit:
    case cmd::kNewBlankDocument:
    case cmd::kCreateBlankDocument:
    case cmd::kCreateFromOfd:
    case cmd::kCreateFromWord:
    case cmd::kCreateFromExcel:
    case cmd::kCreateFromPpt:
    case cmd::kCreateFromImage:
    case cmd::kCreateFromText:
    case cmd::kCreatePdfMenu:
    case cmd::kNewBlankFile:
    case cmd::kFeedback:
    case cmd::kTechSupport:
    case cmd::kHelpPage:
    case cmd::kAbout:
    case cmd::kAppAbout:
    case cmd::kTranslationKeys:
    case cmd::kCloseTab: return true;
    case cmd::kPrintTab: GetCommandState(cmd::kFilePrint, enabled, checked); return true;
    case cmd::kPrintAll: *enabled = !ChildFrames().isEmpty(); return true;
    case cmd::kFileClose: *enabled = !m_homePageShown && GetActiveChildFrame() != nullptr; return true;
    case cmd::kCheckForUpdates: *enabled = m_services.updateChecker != nullptr; return true;
    case cmd::kSetDefaultReader: *enabled = bool(m_services.registerDefaultReader); return true;
    case cmd::kAccount: *enabled = m_services.account != nullptr; return true;
    case cmd::kSaveToCloud: *enabled = m_services.uploadToCloud && GetActiveDocView() && !m_homePageShown; return true;
    default: return false;
    }
}

void CMainFrame::OpenWebPage(const QString& path)
{
    if (m_services.openUrl)
        m_services.openUrl(QUrl(m_services.webSite + path));
}

void CMainFrame::OnFileOpen()
{
    if (!m_services.chooseFilesToOpen || !m_services.host)
        return;
    for (const QString& path : m_services.chooseFilesToOpen(this))
        m_services.host->OpenDocumentFile(path);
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

void CMainFrame::OnNewBlankDocument()
{
    CBlankPageSettingDlg dialog(this);
    if (dialog.DoModal() != 1 || !m_services.host)
        return;
    m_services.host->NewDocument(dialog.m_width, dialog.m_height, dialog.m_pageCount, dialog.m_title);
}

bool CMainFrame::SaveFirst()
{
    // A document that was never saved is saved first; the user then chooses the command again.
    COrvendPDFView* view = GetActiveDocView();
    COrvendPDFDoc* document = view ? view->GetDocument() : nullptr;
    if (!document || !document->IsUntitled())
        return false;
    document->Save();
    return true;
}

void CMainFrame::OnCreateFromOfd()
{
    if (!m_services.chooseOfdFiles)
        return;
    IHost* host = m_services.host;
    RunOfdToPdf(this, m_services.chooseOfdFiles(this), [host](const QString& path) {
        if (host)
            host->OpenDocumentFile(path);
    });
}

void CMainFrame::OnCreateFromFile(unsigned command)
{
    if (!m_services.chooseFileToConvert)
        return;
    const QString source = m_services.chooseFileToConvert(this, CCreateFromFile::Filter(command));
    IHost* host = m_services.host;
    CCreateFromFile::Run(this, command, source, [host](const QString& path) {
        if (host)
            host->OpenDocumentFile(path);
    });
}

void CMainFrame::OnCloseTab()
{
    if (CDocTabBar* bar = GetTabBar())
        bar->CloseRightClickedTab();
}

void CMainFrame::OnFileClose()
{
    CDocTabBar* bar = GetTabBar();
    if (bar && !m_homePageShown)
        bar->CloseFrame(GetActiveChildFrame());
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

void CMainFrame::OnAbout()
{
    CAboutDlg about(m_services.version, this);
    about.exec();
}

void CMainFrame::OnFind()
{
    COrvendPDFView* view = GetActiveDocView();
    if (COrvEdt_PDFView* pageView = view ? view->GetPDFView() : nullptr)
        pageView->OnFind();
}
