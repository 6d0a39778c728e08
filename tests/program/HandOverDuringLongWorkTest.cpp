// A later start of the real program hands a file over while the running copy saves or opens a
// file behind its progress window: the window keeps the program painted, and the hand-over is
// answered at once, but the file opens only after the long work. Keys and clicks of the user on
// the main window meanwhile run no command either.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "common/PdfBuilder.h"
#include "common/WaitFor.h"
#include "common/TestEnvironment.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "document/model/OrvEdt_MultiDocTemplate.h"
#include "document/model/OrvendPDFDoc.h"
#include "mainframe/MainFrame.h"
#include "mainframe/OrvEdt_ToolPane.h"
#include "program/OrvendPDFApp.h"
#include "uikit/ProgressPopup.h"
#include "uikit/UiButton.h"
#include "uikit/UiCommandEvent.h"

namespace {

// One page and 16 MiB of noise kept uncompressed, which a save compresses: the save runs long
// enough for its progress window to handle events many times.
QString WriteSlowToSavePdf(const QString& path)
{
    std::string noise(16 << 20, '\0');
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / sizeof(quint32));
    const std::string pdf = orvend::test::BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R /OrvendTestData 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>",
        "<< /Length " + std::to_string(noise.size()) + " >>\nstream\n" + noise + "\nendstream",
    });
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf.data(), qint64(pdf.size()));
    return path;
}

CProgressPopup* ShownProgressWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<CProgressPopup*>(widget); popup && popup->isVisible())
            return popup;
    return nullptr;
}

// Starts the real program with the file and turns this process's event loop (where the running
// copy lives) until it ends; its exit code, -1 when it did not end within 20 s.
int HandOverWithTheLoopTurning(const QString& path)
{
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    QObject::connect(&second, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    second.start(QStringLiteral(ORVEND_BINARY_DIR "/orvendpdf"), {path});
    loop.exec();
    if (second.state() != QProcess::NotRunning) {
        second.kill();
        second.waitForFinished();
        return -1;
    }
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

void TurnTheLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(HandOverDuringSave, TheFileOpensOnlyAfterTheSave)
{
    const QString dir = QString::fromStdString(orvend::test::MakeScratchDir("save-handover-"));
    const QString slow = WriteSlowToSavePdf(dir + "/slow to save.pdf");
    const QString handed = dir + "/handed over during the save.pdf";
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEND_SOURCE_DIR "/resources/samples/sample.pdf"), handed));

    COrvendPDFApp app;
    ASSERT_TRUE(app.InitInstance({slow}));
    COrvEdt_MultiDocTemplate* documents = app.GetDocTemplate();
    IDocument* document = app.GetActiveDocument();
    ASSERT_NE(document, nullptr);
    document->SetModified(1);

    // Runs when the save's progress window first handles its events.
    bool inSave = false, tried = false, windowShown = false;
    int handOverStatus = -2;
    qsizetype documentsDuringSave = -1;
    QTimer::singleShot(0, [&] {
        if (!inSave)
            return;
        tried = true;
        windowShown = ShownProgressWindow() != nullptr;
        handOverStatus = HandOverWithTheLoopTurning(handed);
        TurnTheLoop(300);  // time enough for a delivery that should not happen yet
        documentsDuringSave = documents->Documents().size();
    });
    inSave = true;
    const bool saved = document->Save();
    inSave = false;

    ASSERT_TRUE(tried) << "the save never handled events: it was too quick for this test";
    EXPECT_TRUE(saved);
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(0, handOverStatus) << "answered during the save";
    EXPECT_EQ(1, documentsDuringSave) << "nothing opens in the middle of the save";
    EXPECT_TRUE(orvend::test::WaitFor([&] { return documents->Documents().size() >= 2; }, "the handed-over file opened"));
    ASSERT_EQ(2, documents->Documents().size()) << "the handed-over file opens after the save";
    EXPECT_EQ(handed, documents->Documents().last()->GetPathName());
    EXPECT_EQ(0, app.ExitInstance());
}

// Clicks at point of widget (a part of the main window) through the window system, as a real
// click comes: a window that a modal window blocks does not get it.
void ClickThroughTheWindowSystem(CMainFrame* frame, QWidget* widget, const QPoint& point)
{
    const QPoint inWindow = widget->mapTo(frame, point);
    QTest::mouseMove(frame->windowHandle(), inWindow);
    QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
}

// The user presses Ctrl+O and clicks the File menu on the main window while a save's progress
// window handles events (both go through the window system, as real ones do): no command runs
// in the middle of the save; once the save has ended, the same keys and click work.
TEST(UserInputDuringSave, NoCommandRunsInTheMiddleOfTheSave)
{
    const QString dir = QString::fromStdString(orvend::test::MakeScratchDir("save-keys-"));
    const QString slow = WriteSlowToSavePdf(dir + "/slow to save.pdf");
    const QString chosen = dir + "/chosen in the open prompt.pdf";
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEND_SOURCE_DIR "/resources/samples/sample.pdf"), chosen));

    COrvendPDFApp app;
    ASSERT_TRUE(app.InitInstance({slow}));
    COrvEdt_MultiDocTemplate* documents = app.GetDocTemplate();
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    QWindow* window = frame->windowHandle();
    ASSERT_NE(window, nullptr);
    // The open prompt answered at once: the file the user would pick.
    int openPrompts = 0;
    CMainFrameServices services = frame->Services();
    services.chooseFilesToOpen = [&](QWidget*) {
        ++openPrompts;
        return QStringList{chosen};
    };
    frame->SetServices(services);
    COrvEdt_ToolPane* pane = frame->GetToolPane();
    pane->OnIdleUpdateCmdUI();
    CUiButton* fileMenu = pane->FindElement(cmd::kFileMenu);
    ASSERT_NE(fileMenu, nullptr);
    ASSERT_TRUE(fileMenu->IsVisible());
    // Every menu that opens is counted and closed.
    int menusShown = 0;
    QTimer menuCloser;
    QObject::connect(&menuCloser, &QTimer::timeout, [&] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            ++menusShown;
            menu->close();
        }
    });
    menuCloser.start(10);
    IDocument* document = app.GetActiveDocument();
    ASSERT_NE(document, nullptr);
    document->SetModified(1);

    bool inSave = false, tried = false;
    int promptsDuringSave = -1, menusDuringSave = -1;
    qsizetype documentsDuringSave = -1;
    QTimer::singleShot(0, [&] {
        if (!inSave || !ShownProgressWindow())
            return;
        tried = true;
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        ClickThroughTheWindowSystem(frame, pane, fileMenu->GetRect().center());
        TurnTheLoop(300);
        promptsDuringSave = openPrompts;
        menusDuringSave = menusShown;
        documentsDuringSave = documents->Documents().size();
    });
    inSave = true;
    EXPECT_TRUE(document->Save());
    inSave = false;

    ASSERT_TRUE(tried) << "the save showed no progress window that handled events";
    EXPECT_EQ(0, promptsDuringSave) << "the open command ran in the middle of the save";
    EXPECT_EQ(0, menusDuringSave) << "the File menu opened in the middle of the save";
    EXPECT_EQ(1, documentsDuringSave);
    // The same click and keys after the save: they are real, and they work.
    frame->activateWindow();
    TurnTheLoop(100);
    ClickThroughTheWindowSystem(frame, pane, fileMenu->GetRect().center());
    TurnTheLoop(300);
    EXPECT_EQ(1, menusShown);
    // The closed menu may leave no window active, as a real one would not.
    frame->activateWindow();
    TurnTheLoop(100);
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    TurnTheLoop(300);
    EXPECT_EQ(1, openPrompts);
    ASSERT_EQ(2, documents->Documents().size());
    EXPECT_EQ(chosen, documents->Documents().last()->GetPathName());
    menuCloser.stop();
    EXPECT_EQ(0, app.ExitInstance());
}

// 8 GiB of "%PDF-1.7" and holes, which the engine reads from end to end trying to repair it.
TEST(HandOverDuringOpen, TheFileOpensOnlyAfterTheOpeningEnds)
{
    const QString dir = QString::fromStdString(orvend::test::MakeScratchDir("open-handover-"));
    const QString huge = dir + "/huge.pdf";
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.7\n");
    ASSERT_TRUE(file.resize(qint64(8) << 30));
    file.close();
    const QString handed = dir + "/handed over during the opening.pdf";
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEND_SOURCE_DIR "/resources/samples/sample.pdf"), handed));

    COrvendPDFApp app;
    ASSERT_TRUE(app.InitInstance({}));
    COrvEdt_MultiDocTemplate* documents = app.GetDocTemplate();

    // Runs when the opening's progress window first handles its events; cancels the opening.
    bool tried = false;
    int handOverStatus = -2;
    qsizetype documentsDuringOpen = -1;
    QTimer::singleShot(0, [&] {
        CProgressPopup* window = ShownProgressWindow();
        if (!window)
            return;
        tried = true;
        handOverStatus = HandOverWithTheLoopTurning(handed);
        TurnTheLoop(300);
        documentsDuringOpen = documents->Documents().size();
        CUiCommandEvent cancel(CProgressPopup::kCancelCommand);
        QApplication::sendEvent(window, &cancel);
    });
    EXPECT_EQ(nullptr, app.OpenDocumentFile(huge));

    ASSERT_TRUE(tried) << "the opening showed no progress window";
    EXPECT_EQ(0, handOverStatus) << "answered during the opening";
    EXPECT_EQ(0, documentsDuringOpen) << "nothing opens in the middle of another opening";
    EXPECT_TRUE(orvend::test::WaitFor([&] { return !documents->Documents().isEmpty(); }, "the handed-over file opened"));
    ASSERT_EQ(1, documents->Documents().size()) << "the handed-over file opens after the opening";
    EXPECT_EQ(handed, documents->Documents().first()->GetPathName());
    EXPECT_EQ(0, app.ExitInstance());
}

}  // namespace
