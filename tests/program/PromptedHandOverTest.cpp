// A running copy of the program, in a real process of its own, is handed files by real later
// starts while it shows prompts: a password prompt left open longer than a connection may take,
// and the open-error prompt after a huge damaged file. It lives through both, opens what was
// handed over meanwhile once the prompt is gone, and ends with status 0.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include "services/AppSettings.h"
#include "services/SingleInstance.h"
#include "common/ChildEntry.h"
#include "common/TestEnvironment.h"
#include "common/WaitFor.h"
#include "tests/program/FirstCopyListening.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_Document.h"
#include "engine/PDSDK.h"
#include "mainframe/MainFrame.h"
#include "program/OrvendPDFApp.h"
#include "security/PasswordPromptDlg.h"

namespace {

const char* const kChildEntry = "running-copy-playing-the-user";
// How long the user leaves each password prompt open (ms).
const char* const kHoldVariable = "ORVEND_TEST_PROMPT_HOLD_MS";
// The running copy closes its window once this file exists.
const char* const kQuitVariable = "ORVEND_TEST_QUIT_FLAG";
// When set, a prompt is held past the hold time until this file exists.
const char* const kReleaseVariable = "ORVEND_TEST_PROMPT_RELEASE";
// How long the test waits for the running copy's answers: only a hang takes that long.
const int kPatienceMs = int(orvend::test::ScaledBound(orvend::test::kHangBound).count());

void Say(const QString& line)
{
    std::printf("RUNNING:%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

CMainFrame* FindMainFrame()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<CMainFrame*>(widget))
            return frame;
    return nullptr;
}

// Plays the user of the running copy: leaves every password prompt open for the hold time (and
// until the release file exists, when there is one) and then cancels it, answers any other
// dialog, and closes the main window when told to. Says what it sees on standard output, and the
// title of each tab as it opens.
class CPlayingUser : public QObject {
public:
    CPlayingUser(int holdMs, QString quitFlag, QString releaseFlag)
        : m_holdMs(holdMs), m_quitFlag(std::move(quitFlag)), m_releaseFlag(std::move(releaseFlag))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
        m_timer.start(50);
    }

private:
    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* prompt = qobject_cast<CPasswordPromptDlg*>(modal)) {
            if (prompt != m_prompt) {
                m_prompt = prompt;
                m_shown.start();
                Say(QStringLiteral("PROMPT shown"));
            } else if (m_shown.elapsed() >= m_holdMs && (m_releaseFlag.isEmpty() || QFileInfo::exists(m_releaseFlag))) {
                Say(QStringLiteral("PROMPT cancelled after %1 ms").arg(m_shown.elapsed()));
                m_prompt = nullptr;
                prompt->reject();
            }
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            Say(QStringLiteral("DIALOG ") + QString::fromLatin1(dialog->metaObject()->className()));
            dialog->reject();
            return;
        }
        CMainFrame* frame = FindMainFrame();
        SayNewTabs(frame);
        if (!m_quitFlag.isEmpty() && QFileInfo::exists(m_quitFlag) && frame && !m_quitting) {
            m_quitting = true;
            QStringList titles;
            for (CChildFrame* tab : frame->ChildFrames())
                titles << tab->GetDocumentTitle();
            Say(QStringLiteral("TABS ") + titles.join(u'|'));
            frame->close();
        }
    }

    void SayNewTabs(CMainFrame* frame)
    {
        const int count = frame ? int(frame->ChildFrames().size()) : 0;
        for (int i = m_tabsSaid; i < count; ++i)
            Say(QStringLiteral("OPENED ") + frame->ChildFrames().at(i)->GetDocumentTitle());
        m_tabsSaid = std::max(m_tabsSaid, count);
    }

    QTimer m_timer;
    int m_holdMs;
    QString m_quitFlag;
    QString m_releaseFlag;
    int m_tabsSaid = 0;
    QPointer<CPasswordPromptDlg> m_prompt;
    QElapsedTimer m_shown;
    bool m_quitting = false;
};

// The program's own start (as main() makes it) with the playing user beside it.
const bool kChildEntryRegistered = orvend::test::RegisterChildEntry(kChildEntry, [](int argc, char** argv) {
    QApplication qt(argc, argv);
    CPlayingUser user(qEnvironmentVariableIntValue(kHoldVariable), qEnvironmentVariable(kQuitVariable),
                      qEnvironmentVariable(kReleaseVariable));
    int status = -1;
    {
        COrvendPDFApp app;
        status = app.Run(argc, argv);
    }
    Say(QStringLiteral("STATUS %1").arg(status));
    return status;
});

QString ProgramPath()
{
    return QStringLiteral(ORVEND_BINARY_DIR "/orvendpdf");
}

// One page protected by the user password "secret".
void WriteEncryptedPdf(const QString& path)
{
    const bool loaded = PDF_IsSDKLoaded();
    if (!loaded) {
        ASSERT_EQ(0, PDF_LoadSDK(nullptr));
    }
    {
        EngineRef<IPD_Document> document(PDSDK_NewDocument());
        ASSERT_EQ(0, document->CreateNew(300, 400, 1));
        EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
        ASSERT_EQ(0, creator->Attach(document.get(), PD_CREATE_COMPRESS));
        ASSERT_EQ(0, creator->SetEncryption(-4, "owner", "secret", 2, 16, 1));
        ASSERT_EQ(PD_SAVE_OK, creator->Save(path.toUtf8().constData(), nullptr, nullptr));
    }
    if (!loaded)
        PDF_UnLoadSDK();
}

// A later start of the real program with one file; its exit code, -1 when it hung or ended by a
// signal.
int HandOver(const QString& path, qint64* elapsedMs)
{
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    second.start(ProgramPath(), {path});
    const bool ended = second.waitForFinished(kPatienceMs);
    *elapsedMs = clock.elapsed();
    if (!ended) {
        second.kill();
        second.waitForFinished();
        return -1;
    }
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

class RunningCopy {
public:
    RunningCopy(int holdMs, const QString& quitFlag, const QString& releaseFlag = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(orvend::test::kChildEntryVariable), QString::fromLatin1(kChildEntry));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QString::fromLatin1(kHoldVariable), QString::number(holdMs));
        environment.insert(QString::fromLatin1(kQuitVariable), quitFlag);
        environment.insert(QString::fromLatin1(kReleaseVariable), releaseFlag);
        m_process.setProcessEnvironment(environment);
        m_process.setReadChannel(QProcess::StandardOutput);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~RunningCopy()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits for the first line that begins with `said`; empty when none came in time.
    QString WaitFor(const QString& said, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (!line.startsWith(QStringLiteral("RUNNING:")))
                    continue;
                m_lines << line.mid(8);
                if (m_lines.last().startsWith(said))
                    return m_lines.last();
            }
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || (m_process.state() == QProcess::NotRunning && !m_process.canReadLine()))
                return QString();
            m_process.waitForReadyRead(int(std::min<qint64>(left, 200)));
        }
    }
    QStringList Lines() const { return m_lines; }
    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
    QStringList m_lines;
};

TEST(PromptedHandOver, OnePromptLeftOpenTenSecondsIsSurvivedAndTheCopyEndsWithZero)
{
    const QString dir = QString::fromStdString(orvend::test::MakeScratchDir("prompted-"));
    const QString encrypted = dir + "/encrypted.pdf";
    WriteEncryptedPdf(encrypted);
    const QString plain = dir + "/handed during the prompt.pdf";
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEND_SOURCE_DIR "/resources/samples/sample.pdf"), plain));
    const QString quitFlag = dir + "/quit";
    // The prompt stays open until the test has handed the second file over.
    const QString releaseFlag = dir + "/release";

    RunningCopy running(10000, quitFlag, releaseFlag);
    ASSERT_TRUE(running.Process().waitForStarted(kPatienceMs));
    ASSERT_TRUE(WaitUntilListening()) << running.Process().readAllStandardError().toStdString();

    qint64 elapsed = 0;
    EXPECT_EQ(0, HandOver(encrypted, &elapsed)) << "the running copy takes the file";
    ASSERT_EQ(QStringLiteral("PROMPT shown"), running.WaitFor(QStringLiteral("PROMPT"), kPatienceMs));

    // While the prompt is open, a further start is answered and ends; its file waits. (A copy
    // that answered only after the prompt would keep it waiting until the hang bound.)
    EXPECT_EQ(0, HandOver(plain, &elapsed)) << "answered while the prompt is open";
    RecordProperty("handover_during_prompt_ms", int(elapsed));
    QFile(releaseFlag).open(QIODevice::WriteOnly);

    const QString cancelled = running.WaitFor(QStringLiteral("PROMPT"), kPatienceMs);
    EXPECT_TRUE(cancelled.startsWith(QStringLiteral("PROMPT cancelled after"))) << cancelled.toStdString();
    // The file handed over during the prompt is opened after it.
    const QString opened = running.WaitFor(QStringLiteral("OPENED"), kPatienceMs);
    EXPECT_EQ(QStringLiteral("OPENED handed during the prompt.pdf"), opened) << opened.toStdString();
    EXPECT_EQ(QProcess::Running, running.Process().state()) << "alive after the prompt";

    QFile(quitFlag).open(QIODevice::WriteOnly);
    // One tab: that file.
    const QString tabs = running.WaitFor(QStringLiteral("TABS"), kPatienceMs);
    EXPECT_EQ(QStringLiteral("TABS handed during the prompt.pdf"), tabs) << tabs.toStdString();
    ASSERT_TRUE(running.Process().waitForFinished(kPatienceMs));
    running.WaitFor(QStringLiteral("STATUS"), 1000);
    EXPECT_EQ(QProcess::NormalExit, running.Process().exitStatus());
    EXPECT_EQ(0, running.Process().exitCode());
    // Exactly one password prompt, and no other dialog.
    EXPECT_EQ(1, running.Lines().filter(QStringLiteral("PROMPT shown")).size())
        << running.Lines().join(' ').toStdString();
    EXPECT_TRUE(running.Lines().filter(QStringLiteral("DIALOG")).isEmpty()) << running.Lines().join(' ').toStdString();
    EXPECT_TRUE(running.Lines().contains(QStringLiteral("STATUS 0"))) << running.Lines().join(' ').toStdString();
}

// A huge file that begins like a PDF and holds nothing else, handed to a running copy: it used to
// freeze the copy while MuPDF repaired it, and the copy died at exit (status 139, from the prompt
// shown while the hand-over's connection was being torn down). Now the opening runs within the
// open bound from the settings file, the open-error prompt comes, and the copy ends with 0.
TEST(PromptedHandOver, AFailedOpeningOfAHugeFileIsSurvivedAndTheCopyEndsWithZero)
{
    const QString dir = QString::fromStdString(orvend::test::MakeScratchDir("failed-open-"));
    const QString huge = dir + "/huge.pdf";
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.7\n");
    ASSERT_TRUE(file.resize(qint64(8) << 30));
    file.close();
    const QString quitFlag = dir + "/quit";
    // The running copy reads the same settings file: its openings end after one second.
    const QString section = QStringLiteral("CmnSettings\\WorkBounds");
    ASSERT_TRUE(CAppSettings().WriteInt(section, QStringLiteral("OpenMilliseconds"), 1000));

    RunningCopy running(0, quitFlag);
    ASSERT_TRUE(running.Process().waitForStarted(kPatienceMs));
    ASSERT_TRUE(WaitUntilListening()) << running.Process().readAllStandardError().toStdString();
    qint64 elapsed = 0;
    EXPECT_EQ(0, HandOver(huge, &elapsed));
    EXPECT_EQ(QStringLiteral("DIALOG COrvEdt_OpenPDFErroDlg"), running.WaitFor(QStringLiteral("DIALOG"), kPatienceMs));
    EXPECT_EQ(QProcess::Running, running.Process().state()) << "alive after the failed opening";

    // The copy quits and ends with 0 (a copy that died after the prompt says neither).
    QFile(quitFlag).open(QIODevice::WriteOnly);
    EXPECT_EQ(QStringLiteral("TABS"), running.WaitFor(QStringLiteral("TABS"), kPatienceMs)) << "no tab";
    ASSERT_TRUE(running.Process().waitForFinished(kPatienceMs));
    running.WaitFor(QStringLiteral("STATUS"), 1000);
    CAppSettings().DeleteSection(section);
    EXPECT_EQ(QProcess::NormalExit, running.Process().exitStatus());
    EXPECT_EQ(0, running.Process().exitCode());
    EXPECT_TRUE(running.Lines().contains(QStringLiteral("STATUS 0"))) << running.Lines().join(' ').toStdString();
}

}  // namespace
