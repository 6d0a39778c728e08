#include "program/OrvendPDFApp.h"

#include <cstdio>
#include <system_error>

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include "services/AppSettings.h"
#include "services/BuiltinStringTable.h"
#include "services/FileTypeRegistration.h"
#include "services/LangService.h"
#include "services/ModuleDirectory.h"
#include "services/SettingsNotice.h"
#include "services/SingleInstance.h"
#include "document/frame/ChildFrame.h"
#include "document/model/OrvEdt_MultiDocTemplate.h"
#include "document/model/OrvendPDFDoc.h"
#include "engine/PDSDK.h"
#include "home/FileListStore.h"
#include "mainframe/MainFrame.h"
#include "mainframe/WindowPlacement.h"
#include "online/AccountClient.h"
#include "online/UpdateChecker.h"
#include "program/FirstPageAhead.h"
#include "program/ProgramWiring.h"
#include "program/TerminationSignals.h"
#include "program/WorkBoundsSettings.h"
#include "uikit/SkinImageCache.h"
#include "uikit/UiButton.h"
#include "uikit/UiCommandEvent.h"

namespace {
// The script a code page's texts are written in.
QFontDatabase::WritingSystem WritingSystemOf(int codePage)
{
    switch (codePage) {
    case 936: return QFontDatabase::SimplifiedChinese;
    case 950: return QFontDatabase::TraditionalChinese;
    case 932: return QFontDatabase::Japanese;
    case 949: return QFontDatabase::Korean;
    case 874: return QFontDatabase::Thai;
    default: return QFontDatabase::Latin;
    }
}
}  // namespace

COrvendPDFApp::COrvendPDFApp() = default;

COrvendPDFApp::~COrvendPDFApp()
{
    ExitInstance();
    m_fontWarmUp.Join();
    if (m_stringTableWarmUp.joinable())
        m_stringTableWarmUp.join();
    JoinLanguageWarmUp();
    if (m_sessionBusWarmUp.joinable())
        m_sessionBusWarmUp.join();
}

// A save killed on the way (kill -9, a crash) leaves its hidden temporary file beside the
// document; those beside the files the program knows go at start-up, the others at the next save
// of their document (the engine's save does that itself).
static void RemoveStaleSaveFilesOfRecentFiles()
{
    CFileListStore store;
    for (int i = 0; i < store.GetRecentFileCount(); ++i) {
        QString path;
        int pinned = 0;
        store.GetRecentFile(i, &path, &pinned);
        if (!path.isEmpty())
            PDSDK_RemoveStaleSaveFiles(QFile::encodeName(path).constData());
    }
}

int COrvendPDFApp::Run(int argc, char** argv)
{
    // fontconfig's first use reads its whole configuration and cache (several milliseconds);
    // Qt's is at the interface font, after the display connection, which mostly waits. Doing it
    // meanwhile on a thread of its own moves it off the way to the first page, and so does
    // filling Qt's font database once the application exists (while the modules are made).
    m_fontWarmUp.Start();
    StartStringTableWarmUp();
    StartLanguageWarmUp();
    if (!QCoreApplication::instance())
        m_ownedQtApp = std::make_unique<QApplication>(argc, argv);
    m_fontWarmUp.ApplicationReady(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr);
    StartSessionBusWarmUp();
    QCoreApplication::setOrganizationName(QStringLiteral("OrvendPDF"));
    QCoreApplication::setApplicationName(QStringLiteral("OrvendPDF"));
    QCoreApplication::setApplicationVersion(GetVersionString(false));

    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();

    int status = 0;
    // A start-up that ends without a main window (registration, hand-over) has no loop to run.
    if (InitInstance(arguments) && m_mainFrame) {
        CTerminationSignals terminationSignals;
        status = QCoreApplication::exec();
    }
    const int exitStatus = ExitInstance();
    // The old copy has let go of everything (its single-instance claim included) before the new
    // one starts.
    if (m_restartRequested)
        QProcess::startDetached(QCoreApplication::applicationFilePath(), m_restartCommandLine);
    if (status != 0)
        return status;
    return m_startStatus != 0 ? m_startStatus : exitStatus;
}

bool COrvendPDFApp::InitInstance(const QStringList& arguments)
{
    m_started = true;
    if (IsRegisterCommandLine(arguments)) {
        RegisterFileAssociation();
        return true;  // no main window: the process ends after registering
    }

    Initialize();
    m_messageBoxTitleFit.Install();
    // Qt's own dialogs in the interface language; the standard buttons, installed after it, keep
    // the program's texts.
    m_qtDialogTexts.Install();
    m_standardButtonTexts.Install();
    // Every window of the program finds its pictures here, the first one included.
    SetSkinFolder();
    if (PDF_LoadSDK(nullptr) != 0)
        return false;
    // Every page and every opening from now on runs within the user's bounds.
    CWorkBoundsSettings::Apply();
    ProgramWiring::CreateDefaultTool(this);
    ProgramWiring::InstallTranslation();
    CreateModules();

    m_account = std::make_unique<CAccountClient>();
    StartAutoLogin();

    m_viewPreferences.Load();
    CDocumentServices documentServices = ProgramWiring::MakeDocumentServices(
        this, &m_viewHistory, &m_viewPreferences, [this]() -> QWidget* { return m_mainFrame.get(); },
        [this] { return m_singleInstance.get(); });
    documentServices.openedAhead = m_firstPageAhead;
    m_docTemplate = std::make_unique<COrvEdt_MultiDocTemplate>(std::move(documentServices));

    if (HasRegisterSwitch(arguments)) {
        RegisterFileAssociation();
        return false;
    }
    if (HandOverToRunningInstance(arguments))
        return false;

    // The texts the warm-up read are taken, not read again.
    JoinLanguageWarmUp();
    InitLanguage();
    // The interface font is the font of every window, the main window's included.
    CreateUiFont();
    if (!CreateMainFrame())
        return false;
    m_viewHistory.Load();
    m_historyLoaded = true;
    // A file named on the command line that cannot be opened ends the program (after its message);
    // one the user declined to open (no password) leaves the window without it.
    if (!OpenCommandLineFiles(arguments))
        return false;

    // The start page shows when no file was opened. Behind a document it is made when the home
    // tab is first shown (orvend-start-page-bench: to its first paint well within 100 ms): made
    // ahead, its widgets and pictures held about half a MiB of a reader's memory for a tab the
    // reader may never open (docs/benchmarks.md, issue 61), and the page view's steps that finish
    // drawing the first page do not queue behind it.
    if (m_mainFrame->IsHomePageShown())
        m_mainFrame->EnsureStartPage();
    // The page view's first steps ahead are the engine's: the interface font's first measurement
    // runs on the warm-up thread meanwhile, before the page bar measures its texts.
    m_fontWarmUp.FontChosen(m_uiFont);
    // A restarted program shows its window where and as the user left it; a plain start
    // maximised when the user last left it maximised.
    if (const auto placement = CWindowPlacement::FromArguments(arguments))
        placement->Show(m_mainFrame.get());
    else if (CWindowPlacement::LeftMaximized())
        m_mainFrame->showMaximized();
    else
        m_mainFrame->show();
    // The window's back buffer is made from the event loop, after the page bar (which the page
    // view's showing queued): made here, its round trip to the X server waited for the server's
    // part in mapping the window, and the page bar after it; made there, the round trip is short.
    QTimer::singleShot(0, m_mainFrame.get(), [this] { m_backBufferWarmUp.Start(m_mainFrame.get()); });
    // Neither is needed for the first page, so both wait for the window's first paint: a zero
    // timer here fires before the window manager has mapped the window, and a thread started
    // then competes with the page for the processor. The clean-up reads folders, some of them
    // perhaps on a slow share.
    m_mainFrame->RunAfterFirstPaint([this] { StartCountStartup(); });
    m_mainFrame->RunAfterFirstPaint([] { RemoveStaleSaveFilesOfRecentFiles(); });
    // The settings file could not be read and was kept aside: the user hears it once.
    if (const QString notice = TakeUnreadableSettingsNotice(); !notice.isEmpty()) {
        QTimer::singleShot(0, m_mainFrame.get(), [this, notice] {
            QMessageBox::warning(m_mainFrame.get(), QStringLiteral("OrvendPDF"), notice);
        });
    }
    // Start-up is done: files handed over meanwhile open now, from the event loop.
    m_singleInstance->Release();
    return true;
}

bool COrvendPDFApp::OpenCommandLineFiles(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(u'-') || RestartArguments().contains(argument))
            continue;
        if (!OpenDocumentFile(argument) && !m_docTemplate->LastOpenDeclined())
            return false;
    }
    return true;
}

bool COrvendPDFApp::HandOverToRunningInstance(const QStringList& arguments)
{
    m_singleInstance = std::make_unique<CSingleInstance>();
    switch (m_singleInstance->Start(QStringList{QCoreApplication::applicationFilePath()} + arguments)) {
    case CSingleInstance::EStart::HandedOver: m_anotherInstance = 1; return true;
    case CSingleInstance::EStart::NotHandedOver:
        // A running copy is alive but busy beyond all patience: never a second window.
        m_anotherInstance = 1;
        m_startStatus = 1;
        std::fprintf(stderr, "orvendpdf: the running copy does not answer; nothing was opened\n");
        return true;
    case CSingleInstance::EStart::Primary:
    case CSingleInstance::EStart::Alone: break;
    }
    // Start-up still opens the command line's files and may show prompts: hand-overs wait until
    // InitInstance has finished.
    m_singleInstance->Hold();
    connect(m_singleInstance.get(), &CSingleInstance::ArgumentsReceived, this, &COrvendPDFApp::OnArgumentsHandedOver);
    return false;
}

void COrvendPDFApp::OnArgumentsHandedOver(const QStringList& arguments)
{
    if (!m_mainFrame)
        return;
    // The frame opens every document of the hand-over, each on its own.
    m_mainFrame->OnCopyData(arguments);
    m_mainFrame->BringToFront();
}

QStringList COrvendPDFApp::RestartArguments()
{
    return {QStringLiteral("/restart")};
}

void COrvendPDFApp::SetSkinFolder()
{
    CSkinImageCache::GetInstance()->SetBaseDir(GetModuleDirectory() + QStringLiteral("Skins/"));
}

int COrvendPDFApp::RegisterFileAssociation()
{
    return RegisterDocumentType(QStringLiteral("OrvendPDF.document"), QStringLiteral(".pdf"),
                                QCoreApplication::applicationFilePath());
}

int COrvendPDFApp::ExitInstance()
{
    if (!m_started || m_exited)
        return 0;
    m_exited = true;

    // Windows go before the objects they show, then the documents. Page work still running
    // stops first, so that no window waits for a runaway page's worker.
    if (m_docTemplate)
        for (COrvendPDFDoc* document : m_docTemplate->Documents())
            document->StopPageWork();
    CUiButton::SetMenuFactory(nullptr);
    SetCommandMainWindow(nullptr);
    m_backBufferWarmUp.Join();
    m_mainFrame.reset();
    // The pictures go with the last window that shows them.
    CSkinImageCache::Release();
    if (m_docTemplate)
        m_docTemplate->CloseAllDocuments();
    m_docTemplate.reset();
    m_singleInstance.reset();
    // A copy that ended before loading the history leaves the stored one untouched.
    if (m_historyLoaded)
        m_viewHistory.Save();
    m_historyLoaded = false;
    ReleaseFontList();
    m_uiFontMade = false;
    // The start-up threads use the account object and the engine: they end before either goes.
    StopStartupThreads();
    m_account.reset();
    for (IModule* module : m_subsystemModules)
        module->Release();
    m_subsystemModules.clear();
    Shutdown();
    // The language tree is an engine object: released before the engine goes.
    FreeLanguage();
    // A command-line file not taken (a hand-over, a start-up that ended early) is let go of.
    if (m_firstPageAhead)
        m_firstPageAhead->Stop();
    PDF_UnLoadSDK();
    return 0;
}

void COrvendPDFApp::CreateModules()
{
    for (ModuleFactory factory : ProgramWiring::BuiltinModules()) {
        IModule* module = factory(this);
        if (!module)
            continue;
        AddModule(module);
        module->Init();
    }
    for (ModuleFactory factory : ProgramWiring::SubsystemModules()) {
        if (IModule* module = factory(this)) {
            module->Init();
            m_subsystemModules.append(module);
        }
    }
}

bool COrvendPDFApp::CreateMainFrame()
{
    CMainFrameServices services = ProgramWiring::MakeMainFrameServices(this);
    services.account = m_account.get();
    services.requestRestart = [this](const QStringList& arguments) {
        m_restartRequested = true;
        m_restartCommandLine = RestartArguments() + arguments;
    };
    services.version = GetVersionString(true);
    m_updateChecker = std::make_unique<CUpdateChecker>(services.version);
    services.updateChecker = m_updateChecker.get();
    services.registerDefaultReader = [] { return RegisterFileAssociation() == 1; };
    m_mainFrame = std::make_unique<CMainFrame>(services);
    if (!m_mainFrame->LoadFrame()) {
        m_mainFrame.reset();
        return false;
    }
    // The element kit sends commands without an owner to the main window and has it make menus.
    SetCommandMainWindow(m_mainFrame.get());
    CMainFrame* frame = m_mainFrame.get();
    CUiButton::SetMenuFactory([frame](int menuId, QWidget* parent) { return frame->CreateMenu(menuId, parent); });
    m_docTemplate->SetFrameFactory(ProgramWiring::MakeFrameFactory(m_mainFrame.get(), m_docTemplate.get()));
    ProgramWiring::AttachStartPage(this, frame, m_account.get());
    return true;
}

QList<IDocument*> COrvendPDFApp::GetOpenDocuments()
{
    QList<IDocument*> documents;
    if (m_docTemplate)
        for (COrvendPDFDoc* document : m_docTemplate->Documents())
            documents.append(document);
    return documents;
}

IDocument* COrvendPDFApp::GetActiveDocument()
{
    if (m_mainFrame) {
        if (CChildFrame* frame = m_mainFrame->GetActiveChildFrame())
            return frame->GetActiveDocument();
        return nullptr;
    }
    return m_docTemplate ? m_docTemplate->GetActiveDocument() : nullptr;
}

IDocument* COrvendPDFApp::OpenEngineDocument(IPD_Document* document, const QString& title)
{
    return m_docTemplate ? m_docTemplate->OpenEngineDocument(document, title) : nullptr;
}

IDocument* COrvendPDFApp::NewDocument(float width, float height, int pageCount, const QString& title)
{
    return m_docTemplate ? m_docTemplate->NewDocument(width, height, pageCount, title) : nullptr;
}

IDocument* COrvendPDFApp::OpenDocumentFile(const QString& path)
{
    return m_docTemplate ? m_docTemplate->OpenDocumentFile(path) : nullptr;
}

void COrvendPDFApp::StartAutoLogin()
{
    m_stopAutoLogin = false;
    m_autoLoginThread = std::thread([this] { AutoLogin(); });
}

void COrvendPDFApp::AutoLogin()
{
    // The stored session is tried once, off the UI thread; the main frame shows the result when it
    // exists by then, and reads the account itself when it is built later.
    if (m_stopAutoLogin)
        return;
    if (m_account->LoginWithStoredSession() == 1 || m_account->IsLoggedIn()) {
        // The app is the context: a call still queued when it goes is dropped with it.
        QMetaObject::invokeMethod(this, [this] {
            if (m_mainFrame)
                m_mainFrame->UpdateAccountButton();
        }, Qt::QueuedConnection);
    }
    m_startupLoginFinished = 1;
}

void COrvendPDFApp::StartCountStartup()
{
    m_stopCountStartup = false;
    m_countStartupThread = std::thread([this] { CountStartup(); });
}

void COrvendPDFApp::CountStartup()
{
    if (m_stopCountStartup)
        return;
    const QString section = QStringLiteral("Startup\\Record");
    const QString name = QStringLiteral("StartupTimes");
    CAppSettings settings;
    settings.WriteInt(section, name, settings.GetInt(section, name, 0) + 1);
}

void COrvendPDFApp::StartSessionBusWarmUp()
{
    // The first accessibility update of a widget (the page view's scroll bars, or the window's
    // show) makes Qt's accessibility bridge, which connects to the session bus and waits for the
    // connection: 3-25 ms of the UI thread where no bus answers. Connected here meanwhile, on a
    // thread (QDBusConnection is thread-safe), the bridge finds the connection made, or known to
    // have failed, or waits only for the rest.
    if (m_sessionBusWarmUp.joinable())
        return;
    try {
        m_sessionBusWarmUp = std::thread([] { (void)QDBusConnection::sessionBus().isConnected(); });
    } catch (const std::system_error&) {
        // No thread: the bridge connects when it is first needed, as without the warm-up.
    }
}

void COrvendPDFApp::StartStringTableWarmUp()
{
    // The caption's labels, made with the main window, are the first texts the language file may
    // lack: the built-in table they fall back to is read and parsed (a millisecond or two) here
    // meanwhile, while Qt connects to the display.
    if (m_stringTableWarmUp.joinable())
        return;
    try {
        m_stringTableWarmUp = std::thread([] { (void)CBuiltinStringTable::Instance(); });
    } catch (const std::system_error&) {
        // No thread: the table is read at its first use, as without the warm-up.
    }
}

void COrvendPDFApp::StartLanguageWarmUp()
{
    // The interface language's file is read, deciphered and parsed (2-5 ms) here, while Qt starts,
    // instead of on the UI thread between Qt's start and the main window. The data folder is the
    // one beside the executable, as GetModuleDirectory() finds it once the application exists.
    if (m_languageWarmUp.joinable())
        return;
    const QString executableFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    try {
        m_languageWarmUp =
            std::thread([executableFolder] { ReadLanguageAhead(GetModuleDirectoryBeside(executableFolder)); });
    } catch (const std::system_error&) {
        // No thread: start-up reads the file itself, as without the warm-up.
    }
}

void COrvendPDFApp::JoinLanguageWarmUp()
{
    if (m_languageWarmUp.joinable())
        m_languageWarmUp.join();
}

void COrvendPDFApp::StopStartupThreads()
{
    m_fontWarmUp.Join();
    if (m_stringTableWarmUp.joinable())
        m_stringTableWarmUp.join();
    JoinLanguageWarmUp();
    if (m_sessionBusWarmUp.joinable())
        m_sessionBusWarmUp.join();
    m_stopAutoLogin = true;
    m_stopCountStartup = true;
    if (m_autoLoginThread.joinable())
        m_autoLoginThread.join();
    if (m_countStartupThread.joinable())
        m_countStartupThread.join();
}

void COrvendPDFApp::CreateUiFont()
{
    if (m_uiFontMade)
        return;
    const int codePage = UiCodePage(GetCurrentLanguageId());
    const QFont caption = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    // Qt's font database is filled (or being filled, then the lists wait for it) by the warm-up.
    // Only a script's face is looked for among the installed ones: a Latin interface goes on
    // while the database is filled, and its first text waits for it (often after that).
    if (WritingSystemOf(codePage) == QFontDatabase::Latin)
        m_uiFont = MakeUiFont(caption, codePage, {});
    else
        m_uiFont = MakeUiFont(caption, codePage, QFontDatabase::families(),
                              QFontDatabase::families(WritingSystemOf(codePage)));
    m_uiFontMade = true;
    QApplication::setFont(m_uiFont);
}

QFont COrvendPDFApp::MakeUiFont(const QFont& captionFont, int codePage)
{
    return MakeUiFont(captionFont, codePage, QFontDatabase::families());
}

QFont COrvendPDFApp::MakeUiFont(const QFont& captionFont, int codePage, const QStringList& installedFamilies)
{
    QFont font = captionFont;
    QString scriptFace;
    switch (codePage) {
    case 936: scriptFace = QStringLiteral("Noto Sans CJK SC"); break;
    case 950: scriptFace = QStringLiteral("Noto Sans CJK TC"); break;
    case 932: scriptFace = QStringLiteral("Noto Sans CJK JP"); break;
    case 949: scriptFace = QStringLiteral("Noto Sans CJK KR"); break;
    case 874: scriptFace = QStringLiteral("Noto Sans Thai"); break;
    default:
        // The caption font's own face stays behind as the fall-back where Segoe UI is missing.
        font.setFamilies({QStringLiteral("Segoe UI"), captionFont.family()});
        return font;
    }
    // Where the script's face is not installed, fontconfig's choice for the caption stays.
    if (installedFamilies.contains(scriptFace, Qt::CaseInsensitive) && scriptFace != captionFont.family())
        font.setFamilies({scriptFace, captionFont.family()});
    return font;
}

QFont COrvendPDFApp::MakeUiFont(const QFont& captionFont, int codePage, const QStringList& installedFamilies,
                                const QStringList& scriptFamilies)
{
    QFont font = MakeUiFont(captionFont, codePage, installedFamilies);
    if (scriptFamilies.isEmpty() || WritingSystemOf(codePage) == QFontDatabase::Latin)
        return font;
    // Qt would find the script glyph by glyph in other faces; one face that has it all reads evenly.
    for (const QString& family : font.families())
        if (scriptFamilies.contains(family, Qt::CaseInsensitive))
            return font;
    font.setFamilies({scriptFamilies.front(), captionFont.family()});
    return font;
}

int COrvendPDFApp::UiCodePage(uint16_t languageId)
{
    switch (languageId) {
    case 6: return 936;  // Simplified Chinese
    case 7: return 950;  // Traditional Chinese
    case 36: return 950;  // Hong Kong
    case 32: return 932;  // Japanese
    case 18: return 949;  // Korean
    case 33: return 874;  // Thai
    default: return AnsiCodePage();
    }
}

int COrvendPDFApp::AnsiCodePage()
{
    const QLocale locale = QLocale::system();
    switch (locale.language()) {
    case QLocale::Chinese:
        return (locale.script() == QLocale::TraditionalChineseScript || locale.territory() == QLocale::Taiwan ||
                locale.territory() == QLocale::HongKong)
            ? 950
            : 936;
    case QLocale::Japanese: return 932;
    case QLocale::Korean: return 949;
    case QLocale::Thai: return 874;
    default: return 1252;
    }
}

bool COrvendPDFApp::IsRegisterCommandLine(const QStringList& arguments)
{
    return arguments.size() == 1 && arguments.front().compare(QLatin1String("-register"), Qt::CaseInsensitive) == 0;
}

bool COrvendPDFApp::HasRegisterSwitch(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument.size() < 2 || (argument[0] != u'/' && argument[0] != u'-'))
            continue;
        const QString name = argument.mid(1);
        if (name.compare(QLatin1String("Register"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("Regserver"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void COrvendPDFApp::GetDpiScale(float* x, float* y)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_dpiScaleX = float(screen->logicalDotsPerInchX() / 96.0);
        m_dpiScaleY = float(screen->logicalDotsPerInchY() / 96.0);
    }
    if (x)
        *x = m_dpiScaleX;
    if (y)
        *y = m_dpiScaleY;
}

void COrvendPDFApp::GetScreenScale(float* x, float* y)
{
    QSize size(1920, 1080);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = screen->size();
    if (x)
        *x = size.width() > 1920 ? size.width() / 1920.0f : 1.0f;
    if (y)
        *y = size.height() > 1080 ? size.height() / 1080.0f : 1.0f;
}

bool COrvendPDFApp::SetWindowCornerPreference(QWidget* /*window*/, int /*preference*/)
{
    return false;
}

QString COrvendPDFApp::GetVersionString(bool withBuild)
{
    if (withBuild)
        return QString::asprintf("%d.%d.%d.%04d", ORVEND_VERSION_MAJOR, ORVEND_VERSION_MINOR, ORVEND_VERSION_PATCH,
                                 ORVEND_VERSION_BUILD);
    return QString::asprintf("%d.%d.%d", ORVEND_VERSION_MAJOR, ORVEND_VERSION_MINOR, ORVEND_VERSION_PATCH);
}

void COrvendPDFApp::SetCommandPopup(unsigned commandId, QWidget* popup)
{
    if (m_mainFrame)
        m_mainFrame->SetCommandPopup(commandId, popup);
}

QRect COrvendPDFApp::GetCommandButtonRect(unsigned commandId)
{
    QRect rect;
    if (m_mainFrame)
        m_mainFrame->GetToolElementScreenRect(commandId, &rect);
    return rect;
}
