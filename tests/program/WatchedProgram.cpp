#include "program/WatchedProgram.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <grp.h>
#include <unistd.h>

#include "common/ChildEntry.h"
#include "contracts/CommandIds.h"
#include "document/prompts/OrvEdt_OpenPDFErroDlg.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TitleBar.h"
#include "program/OrvendPDFApp.h"
#include "uikit/UiButton.h"

namespace {

const char* const kEntry = "program-watched-by-its-user";
const char* const kUidVariable = "ORVEND_TEST_RUN_AS_UID";

void Say(const QString& line)
{
    std::printf("WATCHED:%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

QString ShownText(QDialog* dialog)
{
    QString text;
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        text = box->text();
    else if (auto* openError = qobject_cast<COrvEdt_OpenPDFErroDlg*>(dialog))
        text = openError->MessageLabel()->text();
    return text.replace(u'\n', u' ');
}

CMainFrame* VisibleMainFrame()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<CMainFrame*>(widget); frame && frame->isVisible())
            return frame;
    return nullptr;
}

// Someone at the screen: reports and dismisses every modal dialog, reports the main window and
// closes it once it has stood a second without a dialog.
class CUserAtTheScreen : public QObject {
public:
    CUserAtTheScreen()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
        m_timer.start(50);
    }

private:
    void Look()
    {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            Say(QStringLiteral("DIALOG %1|%2")
                    .arg(QString::fromLatin1(dialog->metaObject()->className()), ShownText(dialog)));
            dialog->reject();
            m_quiet.invalidate();
            return;
        }
        CMainFrame* frame = VisibleMainFrame();
        if (!frame)
            return;
        if (!m_windowSeen) {
            m_windowSeen = true;
            Say(QStringLiteral("WINDOW shown"));
            Say(QStringLiteral("CAPTION %1").arg(frame->GetTitleBar()->ElementOf(cmd::kStartPage)->GetText()));
        }
        if (!m_quiet.isValid())
            m_quiet.start();
        else if (m_quiet.elapsed() >= 1000)
            frame->close();
    }

    QTimer m_timer;
    bool m_windowSeen = false;
    QElapsedTimer m_quiet;
};

// The program's own start (as main() makes it), as the user asked for, watched.
const bool kEntryRegistered = orvend::test::RegisterChildEntry(kEntry, [](int argc, char** argv) {
    if (const int uid = qEnvironmentVariableIntValue(kUidVariable); uid > 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid_t(uid)) != 0 || setuid(uid_t(uid)) != 0) {
            Say(QStringLiteral("USER not taken"));
            return 3;
        }
    }
    QApplication qt(argc, argv);
    CUserAtTheScreen user;
    int status = -1;
    {
        COrvendPDFApp app;
        status = app.Run(argc, argv);
    }
    Say(QStringLiteral("STATUS %1").arg(status));
    return status;
});

// The folder, owned by uid when given, with only its owner allowed in (as XDG_RUNTIME_DIR must be).
QString MakeOwnedFolder(const QString& path, int uid)
{
    namespace fs = std::filesystem;
    fs::create_directories(path.toStdString());
    fs::permissions(path.toStdString(), fs::perms::owner_all, fs::perm_options::replace);
    if (uid >= 0 && ::chown(QFile::encodeName(path).constData(), uid_t(uid), gid_t(uid)) != 0)
        std::fprintf(stderr, "cannot give %s to user %d\n", qUtf8Printable(path), uid);
    return path;
}

}  // namespace

CWatchedProgram::CWatchedProgram(const QString& home) : m_home(home)
{
}

CWatchedProgram::~CWatchedProgram()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString CWatchedProgram::SettingsFilePath() const
{
    return m_home + QStringLiteral("/.config/OrvendPDF/OrvendPDF.ini");
}

void CWatchedProgram::Start(const QStringList& arguments, int uid)
{
    Q_ASSERT(kEntryRegistered);
    m_lines.clear();
    m_errors.clear();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(orvend::test::kChildEntryVariable), QString::fromLatin1(kEntry));
    environment.insert(QString::fromLatin1(kUidVariable), QString::number(uid));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Every folder of the user's own, so that the program finds only the settings given to it
    // and runs as the only copy of that user.
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", ""},
        {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_CACHE_HOME", "/.cache"},
        {"XDG_RUNTIME_DIR", "/.runtime"},
    };
    for (const auto& [variable, sub] : folders)
        environment.insert(QString::fromLatin1(variable), MakeOwnedFolder(m_home + QString::fromLatin1(sub), uid));
    MakeOwnedFolder(m_home + QStringLiteral("/.config/OrvendPDF"), uid);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.start(QCoreApplication::applicationFilePath(), arguments);
}

void CWatchedProgram::ReadLines()
{
    while (m_process.canReadLine()) {
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("WATCHED:")))
            m_lines << line.mid(8);
    }
    m_errors += QString::fromUtf8(m_process.readAllStandardError());
}

QString CWatchedProgram::WaitFor(const QString& said, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    qsizetype seen = 0;
    for (;;) {
        ReadLines();
        for (; seen < m_lines.size(); ++seen)
            if (m_lines[seen].startsWith(said))
                return m_lines[seen];
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || (m_process.state() == QProcess::NotRunning && !m_process.canReadLine()))
            return QString();
        m_process.waitForReadyRead(int(std::min<qint64>(left, 200)));
    }
}

bool CWatchedProgram::WaitForEnd(int timeoutMs)
{
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    if (!ended) {
        m_process.kill();
        m_process.waitForFinished();
    }
    ReadLines();
    return ended;
}
