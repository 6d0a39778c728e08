// Opening, saving and editing through the main window: the file menu, Ctrl+O, Ctrl+S,
// Ctrl+Shift+S, a page rotation from the tool pane with undo and redo by keys.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "common/MainFrameTestSupport.h"
#include "contracts/CommandIds.h"
#include "document/model/OrvendPDFDoc.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/PDSDK.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/MainFrame.h"
#include "mainframe/OrvEdt_ToolPane.h"
#include "uikit/UiButton.h"

using namespace mainframe_test;

namespace {

// The rotation of a page of the file on disk, in quarter turns.
int RotationOnDisk(const QString& path, int page)
{
    EngineRef<IPD_Document> document{PDSDK_NewDocument()};
    if (!document || document->Load(path.toUtf8().constData(), 0) != 0)
        return -1;
    EngineRef<IPD_Page> handle{document->GetPage(page)};
    const int rotation = handle ? handle->GetRotation() : -1;
    document->Close(0);
    return rotation;
}

int RotationInDocument(COrvendPDFDoc* document, int page)
{
    EngineRef<IPD_Page> handle{document->GetEngineDocument()->GetPage(page)};
    return handle ? handle->GetRotation() : -1;
}

class OpenSaveTest : public CRunningProgram {
protected:
    void SetUp() override
    {
        CRunningProgram::SetUp();
        m_path = ScratchPath(QStringLiteral("letters.pdf"));
        ASSERT_TRUE(WriteTextPdf(m_path, {{QStringLiteral("Alpha")}, {QStringLiteral("Beta")}}));
    }
    QString m_path;
};

TEST_F(OpenSaveTest, TheFileMenuOpensAFile)
{
    m_filesToOpen = {m_path};
    AnswerNextMenu(cmd::kFileOpen);
    ClickToolPane(cmd::kFileMenu);
    EXPECT_EQ(m_chooserCalls, 1);
    ASSERT_EQ(TabCount(), 1);
    EXPECT_EQ(Frame()->GetTabBar()->GetTab(0)->title, QStringLiteral("letters"));
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_EQ(ActiveDocument()->GetPathName(), m_path);
}

TEST_F(OpenSaveTest, CtrlOOpensAFileAndACancelledDialogOpensNothing)
{
    m_filesToOpen.clear();
    Keys(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(m_chooserCalls, 1);
    EXPECT_EQ(TabCount(), 0);
    OpenWithKeys(m_path);
    EXPECT_EQ(m_chooserCalls, 2);
    EXPECT_EQ(TabCount(), 1);
}

TEST_F(OpenSaveTest, RotationFromTheToolPaneIsUndoneAndRedoneByKeysAndSavedWithCtrlS)
{
    OpenWithKeys(m_path);
    COrvendPDFDoc* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    ClickTab(cmd::kTabPages);
    ClickToolPane(cmd::kRotatePagesRight);
    EXPECT_EQ(RotationInDocument(document, 0), 1);
    EXPECT_EQ(document->IsModified(), 1);
    EXPECT_TRUE(Frame()->GetTabBar()->GetTab(0)->title.endsWith(u'*'));

    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(RotationInDocument(document, 0), 0);
    Keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(RotationInDocument(document, 0), 1);

    Keys(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(document->IsModified(), 0);
    EXPECT_EQ(RotationOnDisk(m_path, 0), 1);
    EXPECT_EQ(RotationOnDisk(m_path, 1), 0);
}

TEST_F(OpenSaveTest, ThePageRangeBoxChoosesThePagesToRotate)
{
    OpenWithKeys(m_path);
    COrvendPDFDoc* document = ActiveDocument();
    ClickTab(cmd::kTabPages);
    Frame()->SetPageRangeText(QStringLiteral("2"));
    ClickToolPane(cmd::kRotatePagesLeft);
    EXPECT_EQ(RotationInDocument(document, 0), 0);
    EXPECT_EQ(RotationInDocument(document, 1), 3);
}

TEST_F(OpenSaveTest, PageModeOffersThePageCommandsOfTheOrganiser)
{
    OpenWithKeys(m_path);
    COrvendPDFDoc* document = ActiveDocument();
    COrvEdt_ToolPane* pane = Frame()->GetToolPane();
    pane->OnIdleUpdateCmdUI();
    EXPECT_TRUE(pane->FindElement(cmd::kInsertBlankPage)->IsDisabled()) << "reading: no organiser shown";
    ClickTab(cmd::kTabPages);
    pane->OnIdleUpdateCmdUI();
    for (unsigned command : {cmd::kInsertPagesFromFile, cmd::kInsertBlankPage, cmd::kExtractPages, cmd::kReplacePages,
                             cmd::kSplitDocument, cmd::kDeletePages})
        EXPECT_FALSE(pane->FindElement(command)->IsDisabled()) << command;
    Frame()->SetPageRangeText(QStringLiteral("1"));
    ClickToolPane(cmd::kDeletePages);
    ASSERT_EQ(document->GetPageCount(), 1);
    pane->OnIdleUpdateCmdUI();
    EXPECT_TRUE(pane->FindElement(cmd::kDeletePages)->IsDisabled()) << "a document keeps one page";
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(document->GetPageCount(), 2);
}

// Save As starts in the folder the document was read from, not in the program's own.
TEST_F(OpenSaveTest, SaveAsStartsInTheDocumentsFolder)
{
    OpenWithKeys(m_path);
    COrvendPDFDoc* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(QFileInfo(m_path).absolutePath(), QDir::currentPath());
    QString proposed;
    document->SetSaveFileChooser([&proposed](const QString& offered) {
        proposed = offered;
        return QString();
    });
    Keys(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QFileInfo(proposed).absolutePath(), QFileInfo(m_path).absolutePath());
    EXPECT_EQ(QFileInfo(proposed).fileName(), document->GetTitle());
}

TEST_F(OpenSaveTest, CtrlShiftSSavesUnderTheChosenName)
{
    OpenWithKeys(m_path);
    COrvendPDFDoc* document = ActiveDocument();
    const QString copy = ScratchPath(QStringLiteral("copy.pdf"));
    document->SetSaveFileChooser([copy](const QString&) { return copy; });
    Keys(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(document->GetPathName(), copy);
    EXPECT_EQ(Frame()->GetTabBar()->GetTab(0)->title, QStringLiteral("copy"));
}

}  // namespace
