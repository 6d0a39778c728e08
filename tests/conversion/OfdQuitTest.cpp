// The program ends while an OFD conversion runs: a real second process, ended by SIGTERM as the
// end of a session ends it (every event loop ends, as when its last window closes). The dialog's
// wait for its worker ended, and then waited on for the whole conversion: a file of 50,000 pages
// kept the process alive, growing, minutes after its window had gone, and wrote its PDF at last.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

#include "common/ChildEntry.h"
#include "common/OfdBuilder.h"
#include "conversion/ConversionModule.h"
#include "conversion/tools/OFD2PDFDlg.h"
#include "mainframe/MainFrame.h"
#include "common/ChildProgram.h"

namespace {

const char* const kEntry = "program-ends-while-converting-ofd";

// The program's own start; once its main window is up it converts the file named by
// ORVEND_TEST_OFD, says CONVERTING once the converter is at work (its private folder exists in
// TMPDIR) and STATUS when Run returned.
const bool kEntryRegistered = orvend::test::RegisterChildEntry(kEntry, [](int argc, char** argv) {
    bool started = false;
    return childprogram::RunProgram(argc, argv, "OFDQUIT", [&started] {
        if (!started) {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* frame = qobject_cast<CMainFrame*>(widget); frame && frame->isVisible()) {
                    started = true;
                    QTimer::singleShot(0, frame, [frame] { RunOfdToPdf(frame, {qEnvironmentVariable("ORVEND_TEST_OFD")}, {}); });
                }
            return false;
        }
        if (!qobject_cast<COFD2PDFDlg*>(QApplication::activeModalWidget()) || QDir(qEnvironmentVariable("TMPDIR")).isEmpty())
            return false;
        childprogram::Say("OFDQUIT", "CONVERTING");
        return true;
    });
});

}  // namespace

TEST(OfdQuitTest, TheProgramEndsWithoutWaitingForTheConversion)
{
    ASSERT_TRUE(kEntryRegistered);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString source = home.filePath("many.ofd");
    orvend::test::OfdSpec spec;
    spec.box = "0 0 100 80";
    spec.pages.assign(50000, {"<ofd:PathObject ID=\"2\" Boundary=\"10 10 20 20\"><ofd:AbbreviatedData>M 0 0 L 20 20"
                              "</ofd:AbbreviatedData></ofd:PathObject>", "", ""});
    ASSERT_TRUE(orvend::test::WriteOfd(QFile::encodeName(source).toStdString(), spec));
    QProcessEnvironment environment = childprogram::PrivateUser(home, kEntry);
    ASSERT_FALSE(environment.isEmpty());
    environment.insert("ORVEND_TEST_OFD", source);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(program.waitForStarted(30000));
    QByteArray output;
    while (!output.contains("OFDQUIT:CONVERTING") && program.waitForReadyRead(120000))
        output += program.readAllStandardOutput();
    ASSERT_TRUE(output.contains("OFDQUIT:CONVERTING")) << output.toStdString();

    ASSERT_EQ(0, ::kill(pid_t(program.processId()), SIGTERM));
    const bool ended = program.waitForFinished(300000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    output += program.readAllStandardOutput();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(output.contains("OFDQUIT:STATUS 0")) << output.toStdString();
    // The conversion stopped where it was: it wrote nothing and left no private folder.
    const QString documents = home.filePath("HOME") + "/Documents";
    QStringList written;
    for (const QString& folder : QDir(documents).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        written << QDir(documents + "/" + folder).entryList({"*.pdf"}, QDir::Files);
    EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();
    EXPECT_TRUE(QDir(home.filePath("TMPDIR")).isEmpty());
}
