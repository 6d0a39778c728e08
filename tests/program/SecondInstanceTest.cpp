// Two real program processes: the second hands its command line to the first and ends.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include "services/SingleInstance.h"
#include "tests/program/FirstCopyListening.h"
#include "common/TestEnvironment.h"
#include "home/FileListStore.h"

namespace {
// How long the test waits for a copy: only a hang takes that long.
const int kPatienceMs = int(orvend::test::ScaledBound(orvend::test::kHangBound).count());

QString ProgramPath()
{
    return QStringLiteral(ORVEND_BINARY_DIR "/orvendpdf");
}

}  // namespace

TEST(SecondInstance, HandsOverAndEndsWhileTheFirstKeepsRunning)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(ProgramPath(), {});
    ASSERT_TRUE(first.waitForStarted(kPatienceMs));
    ASSERT_TRUE(WaitUntilListening()) << first.readAllStandardError().toStdString();

    // The file is handed over under a name that no other test opens, so that the recent-file
    // list shows whether the first copy opened it.
    const QString path = QString::fromStdString(orvend::test::MakeScratchDir("handover")) + "/handed over.pdf";
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEND_SOURCE_DIR "/resources/samples/sample.pdf"), path));
    ASSERT_FALSE(CFileListStore().IsRecentFile(path));

    QProcess second;
    second.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    second.start(ProgramPath(), {path});
    ASSERT_TRUE(second.waitForFinished(kPatienceMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    RecordProperty("second_instance_ms", int(timer.elapsed()));

    // The first copy opens what it was handed: the file joins its recent-file list.
    EXPECT_TRUE(orvend::test::WaitFor([&path] { return CFileListStore().IsRecentFile(path); }, "the file in the recent list"));
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    if (!first.waitForFinished(5000)) {
        first.kill();
        first.waitForFinished(5000);
    }
}

namespace {

// This process's view of a session: its display, with or without a runtime folder.
class SessionScope {
public:
    SessionScope(const QString& display, bool runtime)
        : m_display(qgetenv("DISPLAY")), m_wayland(qgetenv("WAYLAND_DISPLAY")), m_runtime(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("DISPLAY", display.toUtf8());
        qunsetenv("WAYLAND_DISPLAY");
        if (!runtime)
            qunsetenv("XDG_RUNTIME_DIR");
    }
    ~SessionScope()
    {
        Restore("DISPLAY", m_display);
        Restore("WAYLAND_DISPLAY", m_wayland);
        Restore("XDG_RUNTIME_DIR", m_runtime);
    }
    // The environment of a copy of this session, with settings of its own: whose recent-file
    // list names a file tells which copy opened it.
    static QProcessEnvironment Environment(const QString& settings)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings);
        return environment;
    }

private:
    static void Restore(const char* name, const QByteArray& value)
    {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    QByteArray m_display, m_wayland, m_runtime;
};

void EndProgram(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kPatienceMs)) {
        process.kill();
        process.waitForFinished(kPatienceMs);
    }
}

}  // namespace

// A second start hands its file over only to the copy on its own display: a second X session of
// the same user, or ssh -X, gets a copy of its own, with or without a runtime folder.
TEST(SecondInstance, HandsOverOnlyToTheCopyOnItsOwnDisplay)
{
    // Display numbers of this run only: without a runtime folder the sockets lie in a folder that
    // every process of the user shares.
    const int base = 7000 + int(QCoreApplication::applicationPid() % 1000) * 2;
    const QString one = QStringLiteral(":%1").arg(base);
    const QString other = QStringLiteral(":%1").arg(base + 1);
    const struct {
        QString first;
        QString second;
        bool runtime;
        bool handsOver;
    } cases[] = {
        {one, one + QStringLiteral(".0"), true, true},
        {one, other, true, false},
        {one, QStringLiteral("localhost") + one, true, false},
        {one, other, false, false},
    };
    for (const auto& c : cases) {
        const std::string label = (c.first + QStringLiteral(" then ") + c.second).toStdString() +
            (c.runtime ? "" : " without a runtime folder");
        const QString scratch = QString::fromStdString(orvend::test::MakeScratchDir("display"));
        const QString firstSettings = scratch + QStringLiteral("/first"), secondSettings = scratch + QStringLiteral("/second");
        QProcess first;
        {
            SessionScope session(c.first, c.runtime);
            first.setProcessEnvironment(SessionScope::Environment(firstSettings));
            first.start(ProgramPath(), {});
            ASSERT_TRUE(first.waitForStarted(kPatienceMs)) << label;
            ASSERT_TRUE(WaitUntilListening()) << label << first.readAllStandardError().toStdString();
        }
        const QString path = scratch + "/from a session.pdf";
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEND_SOURCE_DIR "/resources/samples/sample.pdf"), path));
        QProcess second;
        SessionScope session(c.second, c.runtime);
        second.setProcessEnvironment(SessionScope::Environment(secondSettings));
        second.start(ProgramPath(), {path});
        ASSERT_TRUE(second.waitForStarted(kPatienceMs)) << label;
        const auto listed = [&path](const QString& settings) {
            QFile file(settings + QStringLiteral("/OrvendPDF/OrvendPDF.ini"));
            return file.open(QIODevice::ReadOnly) && file.readAll().contains(path.toUtf8());
        };
        EXPECT_TRUE(orvend::test::WaitFor([&] { return listed(firstSettings) || listed(secondSettings); }, "the file opened"))
            << label;
        if (c.handsOver) {
            EXPECT_TRUE(listed(firstSettings)) << label << ": the copy of the display did not take the file";
            EXPECT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(kPatienceMs)) << label;
            EXPECT_EQ(second.exitCode(), 0) << label;
        } else {
            EXPECT_TRUE(listed(secondSettings)) << label << ": the file went to the copy of another display";
            EXPECT_FALSE(listed(firstSettings)) << label;
            EXPECT_EQ(second.state(), QProcess::Running) << label;
        }
        EXPECT_EQ(first.state(), QProcess::Running) << label;
        EndProgram(second);
        EndProgram(first);
    }
}
