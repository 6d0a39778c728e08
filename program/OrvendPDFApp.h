#pragma once
// The application object: runs start-up and shut-down in their fixed order, owns the
// process-wide objects (host registries, built-in modules, default tool, account, start-up
// threads, UI font) and is the host every component talks to. Nothing below it reaches it
// except through what start-up hands in (program/ProgramWiring.h).

#include <QFont>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "app/Host.h"
#include "program/FontWarmUp.h"
#include "uikit/BackBufferWarmUp.h"
#include "uikit/MessageBoxTitleFit.h"
#include "uikit/QtDialogTexts.h"
#include "uikit/StandardButtonTexts.h"
#include "services/ViewHistoryList.h"
#include "document/view/ViewPreferences.h"

class QApplication;
class CMainFrame;
class CAccountClient;
class CSingleInstance;
class COrvEdt_MultiDocTemplate;

class CUpdateChecker;
class CFirstPageAhead;

class COrvendPDFApp : public QObject, public CHost {
    Q_OBJECT
public:
    COrvendPDFApp();
    ~COrvendPDFApp() override;

    // The command line's file, opened while Qt started (main): the document's opening takes it.
    // Stopped at shut-down before the engine goes. Set before Run or InitInstance.
    void SetFirstPageAhead(CFirstPageAhead* ahead) { m_firstPageAhead = ahead; }

    // Makes the Qt application when none exists, runs start-up, the event loop and shut-down.
    int Run(int argc, char** argv);
    // Start-up; false ends the process (shut-down still runs). arguments excludes the program name.
    bool InitInstance(const QStringList& arguments);
    // Shut-down; safe to call after a start-up that ended early, and only once.
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    // True once the user chose to restart and the window closed: Run starts the program again.
    bool IsRestartRequested() const { return m_restartRequested; }
    // The mark that a program was started by a restart.
    static QStringList RestartArguments();
    // The whole argument list the restarted program is started with: the mark, the window's
    // placement and the documents that were open.
    QStringList RestartCommandLine() const { return m_restartCommandLine; }
    CAccountClient* GetAccount() const { return m_account.get(); }
    const QFont& GetUiFont() const { return m_uiFont; }
    int GetAlwaysShowFloatBar() const { return m_viewPreferences.GetAlwaysShowFloatBar(); }
    void SetAlwaysShowFloatBar(int show) { m_viewPreferences.SetAlwaysShowFloatBar(show); }

    // Logical dots per inch of the primary screen over 96.
    void GetDpiScale(float* x, float* y);
    // Primary screen size over 1920 x 1080, never below 1.
    static void GetScreenScale(float* x, float* y);
    // The desktop offers no window-corner preference here: nothing happens.
    static bool SetWindowCornerPreference(QWidget* window, int preference);
    // "major.minor.build.rrrr" with the build flag, "major.minor.build" without.
    static QString GetVersionString(bool withBuild);

    // The dialog font: the caption font, with the face "Segoe UI" unless the code page is one
    // of the East Asian or Thai ones (936, 950, 932, 949, 874), which take the script's Noto face
    // where fontconfig has it and the caption font's own face otherwise.
    static QFont MakeUiFont(const QFont& captionFont, int codePage);
    // The same with the font families that fontconfig offers given: the script's Noto face comes
    // first where it is installed, the caption font's own face behind it.
    static QFont MakeUiFont(const QFont& captionFont, int codePage, const QStringList& installedFamilies);
    // The same, where neither the Noto face nor the caption font's face is among scriptFamilies
    // (the installed faces that draw the code page's script, e.g. Thai for 874): the first of them
    // comes first, so the interface's own language is drawn by one face that has its script.
    static QFont MakeUiFont(const QFont& captionFont, int codePage, const QStringList& installedFamilies,
                            const QStringList& scriptFamilies);
    // The Windows ANSI code page that matches the user's locale (936 for Simplified Chinese …).
    static int AnsiCodePage();
    // The code page whose face the interface needs: that of the interface language where it has a
    // script of its own (Chinese, Japanese, Korean, Thai), else the locale's (AnsiCodePage).
    static int UiCodePage(uint16_t languageId);

    // True when the arguments are exactly "-register", compared ignoring case.
    static bool IsRegisterCommandLine(const QStringList& arguments);
    // True when an argument is the framework's register switch ("/Register", "-Regserver" …).
    static bool HasRegisterSwitch(const QStringList& arguments);

    // IHost operations that need the application's frame and documents.
    void SetCommandPopup(unsigned commandId, QWidget* popup) override;
    QRect GetCommandButtonRect(unsigned commandId) override;
    IDocument* GetActiveDocument() override;
    QList<IDocument*> GetOpenDocuments() override;
    IDocument* OpenEngineDocument(IPD_Document* document, const QString& title) override;
    IDocument* NewDocument(float width, float height, int pageCount, const QString& title) override;
    IDocument* OpenDocumentFile(const QString& path) override;
    COrvEdt_MultiDocTemplate* GetDocTemplate() const { return m_docTemplate.get(); }

private:
    void CreateModules();
    void CreateUiFont();
    void StartAutoLogin();
    void StartCountStartup();
    void StartSessionBusWarmUp();
    void StartStringTableWarmUp();
    void StartLanguageWarmUp();
    void JoinLanguageWarmUp();
    void StopStartupThreads();
    void AutoLogin();
    void CountStartup();
    bool CreateMainFrame();
    bool OpenCommandLineFiles(const QStringList& arguments);
    bool HandOverToRunningInstance(const QStringList& arguments);
    void OnArgumentsHandedOver(const QStringList& arguments);
    void SetSkinFolder();
    static int RegisterFileAssociation();

    std::unique_ptr<QApplication> m_ownedQtApp;
    CFirstPageAhead* m_firstPageAhead = nullptr;
    std::unique_ptr<COrvEdt_MultiDocTemplate> m_docTemplate;
    // Modules of the feature subsystems (ProgramWiring::SubsystemModules), released at shut-down.
    QList<IModule*> m_subsystemModules;
    // Declared before the main frame, which runs its checks, so that it outlives the frame.
    std::unique_ptr<CUpdateChecker> m_updateChecker;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<CAccountClient> m_account;
    std::unique_ptr<CSingleInstance> m_singleInstance;
    CViewHistoryList m_viewHistory;
    bool m_historyLoaded = false;
    int m_anotherInstance = 0;
    int m_startStatus = 0;  // the exit status of a start-up that ended early
    QFont m_uiFont;
    bool m_uiFontMade = false;
    float m_dpiScaleX = 1.0f;
    float m_dpiScaleY = 1.0f;
    CViewPreferences m_viewPreferences;
    bool m_started = false;
    bool m_restartRequested = false;
    QStringList m_restartCommandLine;
    bool m_exited = false;

    std::atomic<int> m_startupLoginFinished{0};
    std::atomic<bool> m_stopAutoLogin{false};
    std::atomic<bool> m_stopCountStartup{false};
    // fontconfig, Qt's font database and the interface font's fall-backs, each on a thread while
    // the UI thread goes on (program/FontWarmUp.h).
    CFontWarmUp m_fontWarmUp;
    // The main window's back buffer, made and mapped in while the window manager maps the window.
    CBackBufferWarmUp m_backBufferWarmUp;
    CMessageBoxTitleFit m_messageBoxTitleFit;
    CQtDialogTexts m_qtDialogTexts;
    CStandardButtonTexts m_standardButtonTexts;
    // Connects to the session bus while the windows are made (StartSessionBusWarmUp).
    std::thread m_sessionBusWarmUp;
    // Reads the built-in string table while Qt starts (StartStringTableWarmUp).
    std::thread m_stringTableWarmUp;
    // Reads the interface language's file while Qt starts (StartLanguageWarmUp).
    std::thread m_languageWarmUp;
    std::thread m_autoLoginThread;
    std::thread m_countStartupThread;
};
