// A later start of the program, a real second process, hands its file to this running copy (the
// real main window): a file open already brings its tab to the front, and the window stays as the
// user left it, never maximised by the hand-over.
#include <QElapsedTimer>
#include <QProcess>

#include "common/MainFrameTestSupport.h"
#include "common/EventPump.h"
#include "document/model/OrvendPDFDoc.h"
#include "mainframe/MainFrame.h"

using namespace mainframe_test;

namespace {

class HandOverTest : public CRunningProgram {
protected:
    // Starts the program with the file as a user would from a file manager and lets this copy
    // answer the hand-over; the later start's exit status.
    int StartWith(const QString& path)
    {
        QProcess later;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        later.setProcessEnvironment(environment);
        later.start(QStringLiteral(ORVEND_BINARY_DIR "/orvendpdf"), {path});
        if (!later.waitForStarted(10000))
            return -1;
        while (later.state() != QProcess::NotRunning)
            ProcessEvents(20);
        ProcessEvents(50);
        return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -1;
    }
};

TEST_F(HandOverTest, AFileOpenAlreadyComesToTheFrontAndTheWindowIsNotMaximised)
{
    const QString first = ScratchPath(QStringLiteral("first.pdf"));
    const QString second = ScratchPath(QStringLiteral("second.pdf"));
    ASSERT_TRUE(WriteTextPdf(first, {{QStringLiteral("First")}}));
    ASSERT_TRUE(WriteTextPdf(second, {{QStringLiteral("Second")}}));
    OpenWithKeys(first);
    OpenWithKeys(second);
    ASSERT_EQ(TabCount(), 2);
    ASSERT_EQ(ActiveDocument()->GetPathName(), second);
    Frame()->showNormal();
    ProcessEvents(20);
    ASSERT_FALSE(Frame()->isMaximized());

    EXPECT_EQ(StartWith(first), 0);
    // The hand-over is answered from the event loop. (The bound only keeps a lost hand-over
    // from hanging the test.)
    EXPECT_TRUE(PumpUntil([&] { return ActiveDocument() && ActiveDocument()->GetPathName() == first; }, 20000));
    EXPECT_EQ(TabCount(), 2);
    EXPECT_FALSE(Frame()->isMaximized());

    // A file not open yet opens in a tab of its own, the window still not maximised.
    const QString third = ScratchPath(QStringLiteral("third.pdf"));
    ASSERT_TRUE(WriteTextPdf(third, {{QStringLiteral("Third")}}));
    EXPECT_EQ(StartWith(third), 0);
    EXPECT_TRUE(PumpUntil([&] { return ActiveDocument() && ActiveDocument()->GetPathName() == third; }, 20000));
    EXPECT_EQ(TabCount(), 3);
    EXPECT_FALSE(Frame()->isMaximized());
}

}  // namespace
