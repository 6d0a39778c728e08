#include "mainframe/FrameCommands.h"

#include <QPointer>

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
#include "mainframe/AboutDlg.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/MainFrame.h"
#include "online/TranslationKeysDlg.h"
#include "services/LangService.h"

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

}  // namespace

CFrameCommands::CFrameCommands(CMainFrame& frame) : m_frame(frame)
{
}

bool CFrameCommands::Run(unsigned commandId)
{
    int recent = -1;
    if (IsRecentFileCommand(commandId, &recent)) {
        m_frame.OpenRecentFile(recent);
        return true;
    }
    if (IsLanguageCommand(commandId)) {
        m_frame.SwitchLanguage(commandId);
        return true;
    }
    switch (commandId) {
    case cmd::kStartPage: m_frame.OnStartPage(); return true;
    case cmd::kInvoiceAssistant: m_frame.OnInvoiceAssistant(); return true;
    case cmd::kFileOpen: OnFileOpen(); return true;
    case cmd::kAppExit: m_frame.close(); return true;
    case cmd::kNewBlankDocument:
    case cmd::kCreateBlankDocument: OnNewBlankDocument(); return true;
    case cmd::kNewBlankFile:
        if (!SaveFirst())
            OnNewBlankDocument();
        return true;
    case cmd::kCloseTab: m_frame.OnCloseTab(); return true;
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
    case cmd::kSaveToCloud: m_frame.OnSaveToCloud(); return true;
    case cmd::kAccount: m_frame.OnAccountButton(); return true;
    case cmd::kFeedback:
    case cmd::kTechSupport:
    case cmd::kHelpPage:
    case cmd::kAbout:
    case cmd::kAppAbout: return Execute(commandId);
    case cmd::kCheckForUpdates: m_frame.OnCheckForUpdates(); return true;
    case cmd::kTranslationKeys: return Execute(commandId);
    case cmd::kEditFind: m_frame.OnFind(); return true;
    case cmd::kSetDefaultReader:
        if (m_frame.Services().registerDefaultReader)
            m_frame.Services().registerDefaultReader();
        return true;
    default: return false;
    }
}

bool CFrameCommands::State(unsigned commandId, bool* enabled, bool* checked) const
{
    int recent = -1;
    if (IsRecentFileCommand(commandId, &recent))
        return true;
    if (const int language = CMainFrame::LanguageOfCommand(commandId)) {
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
    case cmd::kPrintTab: m_frame.GetCommandState(cmd::kFilePrint, enabled, checked); return true;
    case cmd::kPrintAll: *enabled = !m_frame.ChildFrames().isEmpty(); return true;
    case cmd::kFileClose:
        *enabled = !m_frame.IsHomePageShown() && m_frame.GetActiveChildFrame() != nullptr;
        return true;
    case cmd::kCheckForUpdates: *enabled = m_frame.Services().updateChecker != nullptr; return true;
    case cmd::kSetDefaultReader: *enabled = bool(m_frame.Services().registerDefaultReader); return true;
    case cmd::kAccount: *enabled = m_frame.Services().account != nullptr; return true;
    case cmd::kSaveToCloud:
        *enabled = m_frame.Services().uploadToCloud && m_frame.GetActiveDocView() && !m_frame.IsHomePageShown();
        return true;
    default: return false;
    }
}

bool CFrameCommands::Execute(unsigned commandId)
{
    if (IsLanguageCommand(commandId)) {
        m_frame.SwitchLanguage(commandId);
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
    // The tool pane's button, sent to the document's view while one is open.
    case cmd::kInvoiceAssistant: m_frame.OnInvoiceAssistant(); return true;
    // The settings menu's own item: its choice comes here, not along the command route.
    case cmd::kCheckForUpdates: m_frame.OnCheckForUpdates(); return true;
    case cmd::kTranslationKeys: {
        CTranslationKeysDlg keys(&m_frame);
        keys.exec();
        return true;
    }
    default: return false;
    }
}

bool CFrameCommands::RouteToView(unsigned commandId)
{
    COrvendPDFView* view = m_frame.GetActiveDocView();
    if (!view || m_frame.IsHomePageShown())
        // The tabs switch the tool pane's row even without a document; the rest needs one.
        return IsTabCommand(commandId);
    // Paste, select all and find work in the page view, the view the user works in.
    COrvEdt_PDFView* pageView = view->GetPDFView();
    const bool reading = view->GetShowView() && view->GetShowView()->isVisibleTo(view);
    if (pageView && reading && (commandId == cmd::kEditPaste || commandId == cmd::kEditSelectAll))
        return pageView->ExecuteCommand(commandId);
    return view->ExecuteCommand(commandId);
}

void CFrameCommands::OpenWebPage(const QString& path)
{
    if (m_frame.Services().openUrl)
        m_frame.Services().openUrl(QUrl(m_frame.Services().webSite + path));
}

void CFrameCommands::OnFileOpen()
{
    if (!m_frame.Services().chooseFilesToOpen || !m_frame.Services().host)
        return;
    for (const QString& path : m_frame.Services().chooseFilesToOpen(&m_frame))
        m_frame.Services().host->OpenDocumentFile(path);
}

void CFrameCommands::OnNewBlankDocument()
{
    CBlankPageSettingDlg dialog(&m_frame);
    if (dialog.DoModal() != 1 || !m_frame.Services().host)
        return;
    m_frame.Services().host->NewDocument(dialog.m_width, dialog.m_height, dialog.m_pageCount, dialog.m_title);
}

bool CFrameCommands::SaveFirst()
{
    // A document that was never saved is saved first; the user then chooses the command again.
    COrvendPDFView* view = m_frame.GetActiveDocView();
    COrvendPDFDoc* document = view ? view->GetDocument() : nullptr;
    if (!document || !document->IsUntitled())
        return false;
    document->Save();
    return true;
}

void CFrameCommands::OnCreateFromOfd()
{
    if (!m_frame.Services().chooseOfdFiles)
        return;
    IHost* host = m_frame.Services().host;
    RunOfdToPdf(&m_frame, m_frame.Services().chooseOfdFiles(&m_frame), [host](const QString& path) {
        if (host)
            host->OpenDocumentFile(path);
    });
}

void CFrameCommands::OnCreateFromFile(unsigned command)
{
    if (!m_frame.Services().chooseFileToConvert)
        return;
    const QString source = m_frame.Services().chooseFileToConvert(&m_frame, CCreateFromFile::Filter(command));
    IHost* host = m_frame.Services().host;
    CCreateFromFile::Run(&m_frame, command, source, [host](const QString& path) {
        if (host)
            host->OpenDocumentFile(path);
    });
}

// Every open document, tab by tab, printed at once on the default printer without the dialog.
void CFrameCommands::OnPrintAll()
{
    // A print runs events: a tab may be gone by the time its turn comes.
    QList<QPointer<CChildFrame>> frames;
    for (CChildFrame* frame : m_frame.ChildFrames())
        frames.append(frame);
    for (const QPointer<CChildFrame>& frame : frames)
        if (frame && frame->GetDocView())
            frame->GetDocView()->ExecuteCommand(cmd::kPrintAll);
}

void CFrameCommands::OnAbout()
{
    CAboutDlg about(m_frame.Services().version, &m_frame);
    about.exec();
}

void CFrameCommands::OnFileClose()
{
    CDocTabBar* bar = m_frame.GetTabBar();
    if (bar && !m_frame.IsHomePageShown())
        bar->CloseFrame(m_frame.GetActiveChildFrame());
}
