// What the program leaves behind when it ends badly: the hidden temporary file of a save killed on
// the way goes at the next start (for the files the program knows), and SIGTERM or SIGINT end the
// program as quitting does, so that its private folders and locks go with it (by default either
// signal ended the process on the spot).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include "common/ChildEntry.h"
#include "mainframe/MainFrame.h"
#include "common/ChildProgram.h"
#include "program/OrvendPDFApp.h"
#include "program/WatchedProgram.h"

namespace {

const char* const kEntry = "program-ended-by-a-signal";

// The program's own start; says READY once its main window is up and STATUS when Run returned.
const bool kEntryRegistered = orvend::test::RegisterChildEntry(kEntry, [](int argc, char** argv) {
    return childprogram::RunProgram(argc, argv, "SIGNALLED", [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* frame = qobject_cast<CMainFrame*>(widget); frame && frame->isVisible()) {
                childprogram::Say("SIGNALLED", "READY");
                return true;
            }
        return false;
    });
});

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class EndedBySignal : public testing::TestWithParam<int> {};

TEST_P(EndedBySignal, TheProgramEndsAsQuittingDoes)
{
    ASSERT_TRUE(kEntryRegistered);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment environment = childprogram::PrivateUser(home, kEntry);
    ASSERT_FALSE(environment.isEmpty());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(program.waitForStarted(30000));
    QByteArray output;
    while (!output.contains("SIGNALLED:READY") && program.waitForReadyRead(60000))
        output += program.readAllStandardOutput();
    ASSERT_TRUE(output.contains("SIGNALLED:READY")) << output.toStdString();

    ASSERT_EQ(0, ::kill(pid_t(program.processId()), GetParam()));
    ASSERT_TRUE(program.waitForFinished(60000));
    output += program.readAllStandardOutput();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(output.contains("SIGNALLED:STATUS 0")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

// A save killed with kill -9 left ".doc.pdf.XXXXXX" beside a recent file; the next start removes
// it, and leaves the document and files of other names alone.
TEST(LeftoverSaveFiles, TheNextStartRemovesThoseBesideRecentFiles)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.filePath(QStringLiteral("documents"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString document = folder + QStringLiteral("/doc.pdf");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEND_SOURCE_DIR "/resources/samples/sample.pdf"), document));
    ASSERT_TRUE(WriteAll(folder + QStringLiteral("/.doc.pdf.Ab12Cd"), "half a file"));
    ASSERT_TRUE(WriteAll(folder + QStringLiteral("/.other.pdf.Ab12Cd"), "someone else's"));

    CWatchedProgram program(home.path());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(program.SettingsFilePath()).absolutePath()));
    ASSERT_TRUE(WriteAll(program.SettingsFilePath(),
                         "[RecentFiles\\1]\n\"File\"=\"" + document.toUtf8() + "\"\n\"Stick\"=\"0\"\n"));
    program.Start({});
    ASSERT_FALSE(program.WaitFor(QStringLiteral("WINDOW"), 60000).isEmpty()) << program.Errors().toStdString();
    ASSERT_TRUE(program.WaitForEnd(30000));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({QStringLiteral(".other.pdf.Ab12Cd"), QStringLiteral("doc.pdf")}));
}

}  // namespace
