// The small dialogs of the main window: About with its year rule, rename, restart.
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "common/MainFrameTestSupport.h"
#include "services/LangService.h"
#include "contracts/CommandIds.h"
#include "mainframe/AboutDlg.h"
#include "mainframe/MainFrame.h"
#include "mainframe/RestartDlg.h"
#include "mainframe/TitleBar.h"
#include "uikit/FlatEdit.h"
#include "uikit/RenameDlg.h"
#include "uikit/SkinButton.h"
#include "uikit/UiButton.h"

using namespace mainframe_test;

namespace {

TEST(AboutDlg, TheNoticeFollowsTheCurrentYear)
{
    const QString notice = QStringLiteral("Copyright © 2024 OrvendPDF, 2024");
    EXPECT_EQ(CAboutDlg::NoticeForYear(notice, 2026), QStringLiteral("Copyright © 2026 OrvendPDF, 2026"));
    EXPECT_EQ(CAboutDlg::NoticeForYear(notice, 2023), notice);
    EXPECT_EQ(CAboutDlg::NoticeForYear(notice, 2024), notice);
    EXPECT_EQ(CAboutDlg::NoticeForYear(QStringLiteral("2024 notice"), 2030), QStringLiteral("2024 notice"));
}

class AboutFromTheMenu : public CRunningProgram {};

TEST_F(AboutFromTheMenu, OpensFromTheSettingsMenuOverAMaskAndClosesByItsButton)
{
    AnswerNextMenu(cmd::kAbout);
    bool masked = false;
    QString version;
    AnswerNextModal([&](QWidget* modal) {
        auto* about = qobject_cast<CAboutDlg*>(modal);
        ASSERT_NE(about, nullptr);
        version = about->VersionLabel()->text();
        for (QWidget* child : Frame()->findChildren<QWidget*>())
            masked = masked || QString::fromLatin1(child->metaObject()->className()) == QLatin1String("CMaskWnd");
        const QPoint close = CAboutDlg::CloseRect(about->size()).center();
        QTest::mouseMove(about, close);
        QTest::mouseClick(about, Qt::LeftButton, Qt::NoModifier, close);
    });
    CUiButton* settings = Frame()->GetTitleBar()->FindTitleBarElement(cmd::kSettingsMenu);
    Click(Frame()->GetTitleBar(), settings->GetRect().center());
    ProcessEvents();
    EXPECT_EQ(m_seenModals, QStringList{QStringLiteral("CAboutDlg")});
    EXPECT_TRUE(masked);
    EXPECT_EQ(version, COrvendPDFApp::GetVersionString(true));
    EXPECT_EQ(version.count(u'.'), 3) << "with the build number";
}

class SettingsMenuPages : public CRunningProgram {};

TEST_F(SettingsMenuPages, FeedbackOpensTheFeedbackPage)
{
    AnswerNextMenu(cmd::kFeedback);
    CUiButton* settings = Frame()->GetTitleBar()->FindTitleBarElement(cmd::kSettingsMenu);
    Click(Frame()->GetTitleBar(), settings->GetRect().center());
    ProcessEvents();
    ASSERT_EQ(m_openedUrls.size(), 1);
    EXPECT_EQ(m_openedUrls.front().path(), QStringLiteral("/userFeedback"));
    EXPECT_EQ(m_openedUrls.front().query(), QStringLiteral("type=3"));
}

TEST_F(SettingsMenuPages, TheToolsTabWithoutADocumentOpensNoWebPage)
{
    ClickTab(cmd::kTabTools);
    EXPECT_TRUE(m_openedUrls.isEmpty());
    AnswerNextMenu(cmd::kTabTools);  // the user manual of the settings menu
    CUiButton* settings = Frame()->GetTitleBar()->FindTitleBarElement(cmd::kSettingsMenu);
    Click(Frame()->GetTitleBar(), settings->GetRect().center());
    ProcessEvents();
    EXPECT_EQ(m_openedUrls.size(), 1);
}

class RenameDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dialog.m_name = QStringLiteral("Report");
        m_dialog.show();
        QApplication::processEvents();
    }
    CRenameDlg m_dialog;
};

TEST_F(RenameDlgTest, OkFollowsWhetherTheNameChanged)
{
    CFlatEdit* edit = m_dialog.NameEdit();
    EXPECT_FALSE(m_dialog.OkButton()->isEnabled());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("Repor")) << "all but the last character selected";
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_TRUE(m_dialog.OkButton()->isEnabled());
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(m_dialog.OkButton()->isEnabled());
    edit->setText(QStringLiteral("report"));
    EXPECT_TRUE(m_dialog.OkButton()->isEnabled()) << "case counts";
    edit->clear();
    EXPECT_FALSE(m_dialog.OkButton()->isEnabled());
}

TEST_F(RenameDlgTest, OkReturnsTheNewNameAndADoubleClickOnTheCaptionChangesNothing)
{
    const QRect before = m_dialog.geometry();
    QTest::mouseDClick(&m_dialog, Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    EXPECT_EQ(m_dialog.geometry(), before);
    QTimer::singleShot(0, [this] {
        m_dialog.NameEdit()->setText(QStringLiteral("Summary"));
        m_dialog.OkButton()->click();
    });
    EXPECT_EQ(m_dialog.DoModal(), CRenameDlg::IDOK);
    EXPECT_EQ(m_dialog.m_name, QStringLiteral("Summary"));
}

TEST(RestartDlg, TheCloseCrossScalesWithTheScreen)
{
    EXPECT_EQ(CRestartDlg::CloseRect(QSize(441, 168), 1.5f), QRect(441 - 30 - 48, 18, 48, 48));
    EXPECT_EQ(CRestartDlg::CloseRect(QSize(441, 168), 1.0f), QRect(441 - 20 - 32, 12, 32, 32));
}

TEST(RestartDlg, TheCloseCrossMeansLater)
{
    CRestartDlg dialog;
    QTimer::singleShot(0, [&dialog] {
        const QPoint cross = dialog.CloseRect(dialog.size(), 1.0f).center();
        QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, cross);
        QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, cross);
    });
    EXPECT_EQ(dialog.DoModal(), CRestartDlg::IDCANCEL);
}

}  // namespace
