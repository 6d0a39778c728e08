// Keys pressed as a dialog closes, under a real window manager (openbox on Xvfb) with real X
// pointer and key events: the main window's shortcuts take them from the moment the dialog is
// gone, and act on what the dialog's Apply made.
#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "common/EventPump.h"
#include "common/MainFrameTestSupport.h"
#include "common/OnScreen.h"
#include "contracts/CommandIds.h"
#include "document/frame/ChildFrame.h"
#include "document/model/OrvendPDFDoc.h"
#include "mainframe/MainFrame.h"
#include "pages/WatermarkDlg.h"

using namespace mainframe_test;

namespace {

// How long the window manager and the program may take over one step on a loaded machine.
constexpr int kPatienceMs = 60000;

class KeysAfterDialogOnScreenTest : public CRunningProgram {
protected:
    // Edit → Watermark → Add, a text watermark, then Apply clicked and keys pressed at once, in
    // one run of xdotool, as a quick hand does.
    void ApplyWatermarkThenPress(const QString& keys)
    {
        ClickTab(cmd::kTabEdit);
        bool sent = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CWatermarkDlg*>(QApplication::activeModalWidget());
            if (sent || !dialog || !dialog->windowHandle()->isExposed() || !dialog->isActiveWindow())
                return;
            sent = true;
            dialog->TextSource()->click();
            dialog->TextEdit()->setPlainText(QStringLiteral("DRAFT"));
            QPushButton* apply = dialog->ApplyButton();
            const QPoint at = apply->mapToGlobal(apply->rect().center());
            const QStringList commands{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                       QStringLiteral("click"),     QStringLiteral("1"),    QStringLiteral("key"),
                                       keys};
            EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), commands), 0);
        });
        driver.start(20);
        AnswerNextMenu(cmd::kWatermarkAdd);
        ClickToolPane(cmd::kWatermarkMenu);
        ASSERT_TRUE(PumpUntil([&] { return sent && !QApplication::activeModalWidget(); }, kPatienceMs));
    }
    void OpenOnScreen(const QString& path)
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            << "xdotool is missing (Debian package xdotool)";
        ASSERT_TRUE(WriteTextPdf(path, {{QStringLiteral("one")}}));
        OpenWithKeys(path);
        ASSERT_NE(ActiveDocument(), nullptr);
        Frame()->showNormal();
        Frame()->setGeometry(150, 60, 1200, 860);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame(), kPatienceMs));
    }
};

TEST_F(KeysAfterDialogOnScreenTest, CtrlSRightAfterApplySavesTheDocumentWithItsWatermark)
{
    if (orvend::test::HandedToAScreen())
        return;
    const QString path = ScratchPath(QStringLiteral("saved-at-once.pdf"));
    OpenOnScreen(path);
    ApplyWatermarkThenPress(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(PumpUntil([this] { return ActiveDocument() && !ActiveDocument()->IsModified(); }, kPatienceMs))
        << "the tab stays modified";
    // What the file holds, read by another reader: the page's text and the watermark's.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(kPatienceMs));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("one")) && text.contains(QStringLiteral("DRAFT"))) << text.toStdString();
}

TEST_F(KeysAfterDialogOnScreenTest, CtrlWRightAfterApplyClosesTheTab)
{
    if (orvend::test::HandedToAScreen())
        return;
    OpenOnScreen(ScratchPath(QStringLiteral("closed-at-once.pdf")));
    // The watermark made the document modified: the save question is answered "don't save".
    int asked = 0;
    ActiveChild()->SetSavePrompt([&asked](const QString&, QWidget*) {
        ++asked;
        return 7;
    });
    ApplyWatermarkThenPress(QStringLiteral("ctrl+w"));
    EXPECT_TRUE(PumpUntil([this] { return TabCount() == 0; }, kPatienceMs)) << "the tab is still open";
    EXPECT_EQ(asked, 1) << "closed before the watermark made the document modified";
}

// A key typed a moment after a dialog has gone, before the window manager has moved the keyboard
// back to the main window: Esc closes Document Properties and Ctrl+S follows 50 ms later, in one
// run of xdotool, six times over.
TEST_F(KeysAfterDialogOnScreenTest, CtrlSFiftyMillisecondsAfterADialogClosedSaves)
{
    if (orvend::test::HandedToAScreen())
        return;
    OpenOnScreen(ScratchPath(QStringLiteral("saved-after.pdf")));
    for (int round = 0; round < 6; ++round) {
        ActiveDocument()->SetModified(1);
        QProcess xdotool;
        bool sent = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (sent || !dialog || !dialog->windowHandle()->isExposed() || !dialog->isActiveWindow())
                return;
            sent = true;
            // Not waited for here: the dialog must close while xdotool sleeps.
            xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape"),
                                                      QStringLiteral("sleep"), QStringLiteral("0.05"),
                                                      QStringLiteral("key"), QStringLiteral("ctrl+s")});
        });
        driver.start(20);
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+d")}), 0);
        ASSERT_TRUE(PumpUntil([&] { return sent && xdotool.state() == QProcess::NotRunning; }, kPatienceMs));
        EXPECT_EQ(xdotool.exitCode(), 0);
        ASSERT_TRUE(PumpUntil([this] { return !QApplication::activeModalWidget() && !ActiveDocument()->IsModified(); },
                              kPatienceMs))
            << "Ctrl+S lost in round " << round + 1;
        // The next round starts from the main window with the keyboard. Under openbox Qt is now and
        // then left with no focus window once the dialog has gone and the document is saved, while
        // the X server and the window manager give the main window the keyboard: a key typed then
        // still reaches it (Ctrl+S saves), but Qt calls no window active. The window is then
        // activated, as a user's click would.
        if (!QTest::qWaitForWindowActive(Frame(), 5000))
            Frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame(), kPatienceMs))
            << "the main window did not take the keyboard back after round " << round + 1;
    }
}

}  // namespace
