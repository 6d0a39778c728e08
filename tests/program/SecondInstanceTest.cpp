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
