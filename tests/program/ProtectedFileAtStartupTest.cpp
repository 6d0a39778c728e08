// The program started with a password-protected file, as from a file manager: the user who
// cancels the password prompt, or does not know the password, gets the window without that
// document, and is told when the password was wrong.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "document/prompts/OrvEdt_OpenPDFErroDlg.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/MainFrame.h"
#include "program/OrvendPDFApp.h"
#include "security/PasswordPromptDlg.h"
#include "services/LangService.h"
#include "uikit/FlatEdit.h"
#include "uikit/SkinButton.h"

namespace {

// The sample, locked with the open password "right".
QString LockedSample(const QTemporaryDir& folder)
{
    const QString locked = folder.filePath(QStringLiteral("locked.pdf"));
    const int status = QProcess::execute(
        QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("right"), QStringLiteral("owner"),
                                 QStringLiteral("256"), QStringLiteral("--"),
                                 QStringLiteral(ORVEND_SOURCE_DIR "/resources/samples/sample.pdf"), locked});
    return status == 0 ? locked : QString();
}

// Answers the program's modal windows as they come, from the event loop, as a user at the screen.
class UserAtScreen {
public:
    explicit UserAtScreen(std::function<void(QWidget*)> answer) : m_answer(std::move(answer))
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            // A later prompt may be made where an earlier one was: each window is marked.
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() && !modal->property("answered").toBool()) {
                modal->setProperty("answered", true);
                m_answer(modal);
            }
        });
        m_watch.start(20);
    }

private:
    std::function<void(QWidget*)> m_answer;
    QTimer m_watch;
};

QString MessageOf(QWidget* errorPrompt)
{
    QString text;
    for (const QLabel* label : errorPrompt->findChildren<QLabel*>())
        text += label->text();
    return text;
}

void ClickFirstButton(QWidget* window)
{
    const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    QTest::mouseClick(buttons.front(), Qt::LeftButton);
}

TEST(ProtectedFileAtStartup, CancelAtThePasswordPromptOpensTheWindowWithoutTheDocument)
{
    QTemporaryDir folder;
    const QString locked = LockedSample(folder);
    ASSERT_FALSE(locked.isEmpty()) << "qpdf could not lock the sample";
    int prompts = 0;
    UserAtScreen user([&prompts](QWidget* modal) {
        if (auto* prompt = qobject_cast<CPasswordPromptDlg*>(modal)) {
            ++prompts;
            QTest::mouseClick(prompt->CancelButton(), Qt::LeftButton);
        }
    });
    COrvendPDFApp app;
    ASSERT_TRUE(app.InitInstance({locked}));
    EXPECT_EQ(prompts, 1);
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_EQ(app.MainFrame()->GetTabBar()->GetTabCount(), 0);
    EXPECT_TRUE(app.MainFrame()->IsHomePageShown());
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST(ProtectedFileAtStartup, ThreeWrongPasswordsAreToldAsWrongAndTheWindowOpens)
{
    QTemporaryDir folder;
    const QString locked = LockedSample(folder);
    ASSERT_FALSE(locked.isEmpty()) << "qpdf could not lock the sample";
    int prompts = 0;
    QString told;
    UserAtScreen user([&](QWidget* modal) {
        if (auto* prompt = qobject_cast<CPasswordPromptDlg*>(modal)) {
            ++prompts;
            QTest::keyClicks(prompt->PasswordEdit(), QStringLiteral("wrong"));
            QTest::mouseClick(prompt->OkButton(), Qt::LeftButton);
        } else if (qobject_cast<COrvEdt_OpenPDFErroDlg*>(modal)) {
            told = MessageOf(modal);
            ClickFirstButton(modal);
        }
    });
    COrvendPDFApp app;
    ASSERT_TRUE(app.InitInstance({locked}));
    EXPECT_EQ(prompts, 3);
    EXPECT_EQ(told, LangText(34419));
    EXPECT_NE(told, COrvEdt_OpenPDFErroDlg::DefaultMessage());
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_EQ(app.MainFrame()->GetTabBar()->GetTabCount(), 0);
    EXPECT_EQ(app.ExitInstance(), 0);
}

// An OFD file named on the command line (a double-click in a file manager) is not an open that
// failed: the window opens and offers to convert it. It used to end the program at once, with no
// window and no word, before the offer could show.
TEST(OfdFileAtStartup, TheWindowOpensAndOffersToConvertIt)
{
    const QString ofd = QStringLiteral(ORVEND_SOURCE_DIR "/tests/invoice/data/real/ofd_text_1.ofd");
    ASSERT_TRUE(QFile::exists(ofd));
    QString offered;
    UserAtScreen user([&offered](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            offered = box->text();
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        }
    });
    COrvendPDFApp app;
    ASSERT_TRUE(app.InitInstance({ofd}));
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    QDeadlineTimer deadline(30000);
    while (offered.isEmpty() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(offered.contains(QStringLiteral("ofd_text_1.ofd"))) << offered.toStdString();
    EXPECT_EQ(app.MainFrame()->GetTabBar()->GetTabCount(), 0);
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
