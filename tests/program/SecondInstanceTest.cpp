// Two real program processes: the second hands its command line to the first and ends.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include "services/SingleInstance.h"
#include "common/TestEnvironment.h"
#include "home/FileListStore.h"

namespace {
QString ProgramPath()
{
    return QStringLiteral(ORVEND_BINARY_DIR "/orvendpdf");
}

// Waits until the first copy listens for hand-overs.
bool WaitUntilListening(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QLocalSocket probe;
        probe.connectToServer(CSingleInstance::DefaultServerName());
        if (probe.waitForConnected(100)) {
            probe.disconnectFromServer();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}
}  // namespace

TEST(SecondInstance, HandsOverAndEndsWhileTheFirstKeepsRunning)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(ProgramPath(), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(WaitUntilListening(10000)) << first.readAllStandardError().toStdString();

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
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    RecordProperty("second_instance_ms", int(timer.elapsed()));

    // The first copy opens what it was handed: the file joins its recent-file list.
    QElapsedTimer opening;
    opening.start();
    while (!CFileListStore().IsRecentFile(path) && opening.elapsed() < 10000)
        QThread::msleep(50);
    EXPECT_TRUE(CFileListStore().IsRecentFile(path));
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    if (!first.waitForFinished(5000)) {
        first.kill();
        first.waitForFinished(5000);
    }
}
