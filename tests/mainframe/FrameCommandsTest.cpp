// The commands the main window carries out itself: recent files, a new blank document, the
// save-first rule of the file menu, the default reader, and what minimising does to the tools.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>

#include "common/MainFrameTestSupport.h"
#include "services/AppSettings.h"
#include "contracts/CommandIds.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/prompts/BlankPageSettingDlg.h"
#include "home/FileListStore.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TitleBar.h"
#include "uikit/UiButton.h"

using namespace mainframe_test;

namespace {

class FrameCommandsTest : public CRunningProgram {
protected:
    void SetUp() override
    {
        CAppSettings().DeleteSection(QStringLiteral("RecentFiles"));
        CRunningProgram::SetUp();
    }
    QStringList RecentPaths() const
    {
        CFileListStore store;
        QStringList paths;
        for (int i = 0; i < store.GetRecentFileCount(); ++i) {
            QString path;
            store.GetRecentFile(i, &path, nullptr);
            paths << path;
        }
        return paths;
    }
};

TEST_F(FrameCommandsTest, ARecentFileOpensFromTheFileMenu)
{
    const QString path = ScratchPath(QStringLiteral("recent.pdf"));
    ASSERT_TRUE(WriteTextPdf(path, {{QStringLiteral("Again")}}));
    CFileListStore().AddRecentFile(path, 0);
    AnswerNextMenu(cmd::kRecentFileFirst);
    ClickToolPane(cmd::kFileMenu);
    ASSERT_EQ(TabCount(), 1);
    EXPECT_EQ(ActiveDocument()->GetPathName(), path);
}

TEST_F(FrameCommandsTest, AMissingRecentFileIsRemovedOnlyWhenTheUserSaysYes)
{
    for (const char* name : {"/gone/a.pdf", "/gone/b.pdf", "/gone/c.pdf", "/gone/d.pdf", "/gone/e.pdf"})
        CFileListStore().AddRecentFile(QString::fromLatin1(name), 0);
    const QStringList before = RecentPaths();
    // The seventh entry of a list of five does nothing.
    EXPECT_TRUE(Frame()->OnCommand(cmd::kRecentFileSixth + 1));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    AnswerNextModal([](QWidget* modal) { static_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click(); });
    Frame()->OnCommand(cmd::kRecentFileFirst + 1);
    EXPECT_EQ(RecentPaths(), before);
    AnswerNextModal([](QWidget* modal) { static_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click(); });
    Frame()->OnCommand(cmd::kRecentFileFirst + 1);
    QStringList expected = before;
    expected.removeAt(1);
    EXPECT_EQ(RecentPaths(), expected);
    EXPECT_EQ(m_seenModals, (QStringList{QStringLiteral("QMessageBox"), QStringLiteral("QMessageBox")}));
}

TEST_F(FrameCommandsTest, ThePlusMenuMakesABlankDocumentThroughItsDialog)
{
    const QString path = ScratchPath(QStringLiteral("first-tab.pdf"));
    ASSERT_TRUE(WriteTextPdf(path, {{QStringLiteral("Tab")}}));
    OpenWithKeys(path);
    AnswerNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<CBlankPageSettingDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->PagesField()->setValue(3);
        dialog->accept();
    });
    AnswerNextMenu(cmd::kNewBlankDocument);
    CDocTabBar* bar = Frame()->GetTabBar();
    Click(Frame()->GetTitleBar(), bar->GetPlusButton()->GetRect().center());
    ProcessEvents();
    ASSERT_EQ(TabCount(), 2);
    EXPECT_EQ(ActiveDocument()->GetPageCount(), 3);
    EXPECT_EQ(ActiveDocument()->IsModified(), 1);
}

TEST_F(FrameCommandsTest, TheFileMenusBlankFileSavesANeverSavedDocumentFirst)
{
    auto* untitled = static_cast<COrvendPDFDoc*>(App()->NewDocument(612, 792, 1, QStringLiteral("Untitled")));
    const QString target = ScratchPath(QStringLiteral("saved-first.pdf"));
    untitled->SetSaveFileChooser([target](const QString&) { return target; });
    AnswerNextMenu(cmd::kNewBlankFile);
    ClickToolPane(cmd::kFileMenu);
    ProcessEvents();
    EXPECT_TRUE(QFile::exists(target)) << "the document was saved";
    EXPECT_TRUE(m_seenModals.isEmpty()) << "and no blank-document dialog opened";
    EXPECT_EQ(TabCount(), 1);
}

TEST_F(FrameCommandsTest, TheDefaultReaderCommandWritesTheAssociation)
{
    int asked = 0;
    CMainFrameServices services = Frame()->Services();
    services.registerDefaultReader = [&asked] { return ++asked > 0; };
    Frame()->SetServices(services);
    Frame()->OnCommand(cmd::kSetDefaultReader);
    EXPECT_EQ(asked, 1);
}

// A tool that counts how often it was told to close its popups.
class PopupTool : public ITool {
public:
    void SetHost(IHost*) override {}
    const char* GetName() override { return "Popups"; }
    int Activate(int) override { return 1; }
    void Deactivate(ITool*) override {}
    int OnLButtonDown(IPage*, unsigned, QPoint*) override { return 0; }
    int OnLButtonUp(IPage*, unsigned, QPoint*) override { return 0; }
    int OnLButtonDblClk(IPage*, unsigned, QPoint*) override { return 0; }
    int OnMouseMove(IPage*, unsigned, QPoint*) override { return 0; }
    int OnRButtonDown(IPage*, unsigned, QPoint*) override { return 0; }
    int OnRButtonUp(IPage*, unsigned, QPoint*) override { return 0; }
    int OnMouseWheel(IPage*, unsigned, short, QPoint*) override { return 0; }
    int DrawOverlay(IPage*, QPainter*) override { return 0; }
    void DismissPopups(int) override { ++dismissed; }
    int dismissed = 0;
};

TEST_F(FrameCommandsTest, MinimisingClosesTheToolsPopupsAndTheWindowKeepsItsMinimumSize)
{
    static PopupTool tool;
    App()->AddTool(&tool);
    const int before = tool.dismissed;
    CUiButton* minimise = Frame()->GetTitleBar()->FindTitleBarElement(cmd::kMinimize);
    Click(Frame()->GetTitleBar(), minimise->GetRect().center());
    ProcessEvents();
    EXPECT_TRUE(Frame()->isMinimized());
    EXPECT_GT(tool.dismissed, before);
    Frame()->showNormal();
    Frame()->resize(300, 300);
    EXPECT_GE(Frame()->width(), CMainFrame::kMinimumSize);
    EXPECT_GE(Frame()->height(), CMainFrame::kMinimumSize);
}

// The Tools tab's invoice assistant opens its window whether a document is open or not.
TEST_F(FrameCommandsTest, TheToolsTabsInvoiceAssistantOpensAlsoWhileADocumentIsOpen)
{
    const QString path = ScratchPath(QStringLiteral("beside-invoices.pdf"));
    ASSERT_TRUE(WriteTextPdf(path, {{QStringLiteral("A document")}}));
    for (const bool withDocument : {false, true}) {
        if (withDocument)
            OpenWithKeys(path);
        ASSERT_EQ(ActiveDocument() != nullptr, withDocument);
        ClickTab(cmd::kTabTools);
        ClickToolPane(cmd::kInvoiceAssistant);
        auto* assistant = Frame()->findChild<QWidget*>(QStringLiteral("InvoiceAssistant"));
        ASSERT_NE(assistant, nullptr) << "with a document: " << withDocument;
        EXPECT_TRUE(assistant->isVisible()) << "with a document: " << withDocument;
        assistant->close();
        ProcessEvents();
    }
}

}  // namespace
