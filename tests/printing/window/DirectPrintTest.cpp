// Printing without the dialog: "Print all" of the tab menu prints every open document at once on
// the default printer, as the queue is set up; "Print..." of the same menu opens the dialog.
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TitleBar.h"
#include "printing/PrintDialog.h"
#include "printing/PrintText.h"
#include "program/OrvendPDFApp.h"
#include "common/CupsServer.h"
#include "tests/printing/window/PrintTestSupport.h"

using namespace printtest;

namespace {

// Right-clicks the first tab and chooses command from its menu while work() runs; false when the
// menu did not offer it enabled.
bool ChooseFromTabMenu(CMainFrame* frame, unsigned command)
{
    bool chosen = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (chosen || !menu)
            return;
        for (QAction* action : menu->actions())
            if (action->data().toUInt() == command && action->isEnabled()) {
                chosen = true;
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        menu->close();
    });
    watcher.start(10);
    const QPoint tab = frame->GetTabBar()->GetTab(0)->rect.center() - QPoint(20, 0);
    QTest::mousePress(frame->GetTitleBar(), Qt::RightButton, Qt::NoModifier, tab);
    QTest::mouseRelease(frame->GetTitleBar(), Qt::RightButton, Qt::NoModifier, tab);
    watcher.stop();
    return chosen;
}

}  // namespace

class DirectPrintTest : public QueueFixture {};

TEST_F(DirectPrintTest, PrintAllPrintsEveryOpenDocumentOnTheDefaultPrinterWithoutTheDialog)
{
    const QString queue = TestQueue();
    ASSERT_TRUE(Server()->MakeDefault(queue, {QStringLiteral("copies-default=2")}));
    const QString folder = ScratchDir("print-all");
    ASSERT_NE(Open(MakeTextPdf(folder + QStringLiteral("/first.pdf"), {QStringLiteral("A1"), QStringLiteral("A2")})),
              nullptr);
    ASSERT_NE(Open(MakeTextPdf(folder + QStringLiteral("/second.pdf"), {QStringLiteral("B1")})), nullptr);
    ASSERT_TRUE(Server()->WaitUntilIdle(queue));
    const int jobsBefore = Server()->JobCount(queue);
    bool dialogShown = false;
    bool chosen = false;
    WhenModal<CPrintDialog>(
        [&dialogShown](CPrintDialog* dialog) {
            dialogShown = true;
            dialog->reject();
        },
        [&] { chosen = ChooseFromTabMenu(app->MainFrame(), cmd::kPrintAll); });
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(dialogShown);
    ASSERT_TRUE(Server()->WaitUntilIdle(queue));
    EXPECT_EQ(Server()->JobCount(queue), jobsBefore + 2);
    // The last job is the second tab's document, in the queue's own two copies.
    EXPECT_EQ(Server()->LastJobAttribute(queue, "job-name"), QStringLiteral("second.pdf"));
    EXPECT_EQ(PageTexts(Server()->OutputPath(queue)), (QStringList{QStringLiteral("B1"), QStringLiteral("B1")}));
}

TEST_F(DirectPrintTest, PrintFromTheTabMenuOpensTheDialog)
{
    ASSERT_NE(Open(MakeTextPdf(ScratchDir("print-tab") + QStringLiteral("/a.pdf"), NumberedTexts(1))), nullptr);
    bool asked = false;
    bool chosen = false;
    WhenModal<CPrintDialog>(
        [&asked](CPrintDialog* dialog) {
            asked = true;
            dialog->reject();
        },
        [&] { chosen = ChooseFromTabMenu(app->MainFrame(), cmd::kPrintTab); });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(asked);
}

TEST_F(DirectPrintTest, APrintWithoutTheDialogThatTheQueueRefusesIsReported)
{
    const QString refusing = QStringLiteral("RefusingDefault");
    ASSERT_TRUE(Server()->AddFileQueue(refusing));
    ASSERT_TRUE(Server()->RejectJobs(refusing));
    ASSERT_TRUE(Server()->MakeDefault(refusing, {}));
    ASSERT_NE(Open(MakeTextPdf(ScratchDir("print-all-refused") + QStringLiteral("/a.pdf"), NumberedTexts(1))), nullptr);
    QString message;
    bool chosen = false;
    WhenModal<QMessageBox>(
        [&message](QMessageBox* box) {
            message = box->text();
            QTest::keyClick(box, Qt::Key_Escape);
        },
        [&] { chosen = ChooseFromTabMenu(app->MainFrame(), cmd::kPrintAll); });
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(message.startsWith(PrintText::Text(PrintText::kFailed).arg(QString()))) << message.toStdString();
    EXPECT_EQ(Server()->JobCount(refusing), 0);
}
