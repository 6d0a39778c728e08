// The container view: reading and page mode as one flag of the main frame shared by every tab,
// the tab commands, the layout of the reading container and the go-to-page message.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "PageViewTestSupport.h"
#include "SelectTextTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/ICommandHandler.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPaneProvider.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvEdt_MultiDocTemplate.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/FindBar.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewCommands.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"
#include "engine/PDSDK.h"
#include "mainframe/MainFrame.h"

using namespace viewb_test;

namespace {

// The page organiser of page mode, as the navigation subsystem contributes it.
class StubOrganizer : public IPaneProvider {
public:
    QString GetPaneName() override { return QStringLiteral("Organizer"); }
    int GetPlace() override { return kPageOrganizer; }
    QWidget* CreatePane(IDocument*, IPageView*, QWidget* parent) override { return new QWidget(parent); }
};

// The page commands, known (and allowed) as the navigation subsystem's handler knows them.
class PageCommands : public ICommandHandler {
public:
    bool ExecuteCommand(IDocument*, unsigned) override { return false; }
    bool UpdateCommandState(IDocument*, unsigned commandId, bool* enabled, bool*) override
    {
        if (commandId != cmd::kDeletePages && commandId != cmd::kInsertPagesFromFile)
            return false;
        *enabled = true;
        return true;
    }
};

void ContributeToToolHost()
{
    static StubOrganizer organizer;
    static PageCommands commands;
    static bool added = false;
    if (added)
        return;
    ToolHost()->AddPaneProvider(&organizer);
    ToolHost()->AddCommandHandler(&commands);
    added = true;
}

class ContainerViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        ContributeToToolHost();
        m_path = ScratchPath(QStringLiteral("container.pdf"));
        ASSERT_TRUE(WriteTextPdf(
            m_path,
            {{{72, 700, QStringLiteral("A")}}, {{72, 700, QStringLiteral("B")}}, {{72, 700, QStringLiteral("C")}}}));
        m_tab = std::make_unique<COpenTab>(m_path);
        ASSERT_NE(m_tab->Frame(), nullptr);
        m_view = m_tab->Frame()->GetDocView();
    }
    bool ReadingVisible() const { return m_view->GetShowView()->isVisibleTo(m_view); }

    QString m_path;
    std::unique_ptr<COpenTab> m_tab;
    COrvendPDFView* m_view = nullptr;
};

TEST_F(ContainerViewTest, PageModeSetsTheSharedFlagAndHandTool)
{
    ToolHost()->SetCurrentTool("SelectText", 1);
    EXPECT_TRUE(m_view->ExecuteCommand(cmd::kTabPages));
    EXPECT_EQ(m_tab->MainFrame()->IsPageOrganizerMode(), 1);
    EXPECT_FALSE(ReadingVisible());
    EXPECT_STREQ(ToolHost()->GetCurrentTool()->GetName(), "Hand");
    // Another tab command returns to reading mode without changing the tool.
    ToolHost()->SetCurrentTool("SelectText", 1);
    EXPECT_TRUE(m_view->ExecuteCommand(cmd::kTabComment));
    EXPECT_EQ(m_tab->MainFrame()->IsPageOrganizerMode(), 0);
    EXPECT_TRUE(ReadingVisible());
    EXPECT_STREQ(ToolHost()->GetCurrentTool()->GetName(), "SelectText");
    ToolHost()->SetCurrentTool("Hand", 1);
}

TEST_F(ContainerViewTest, ActivationFollowsTheMainFramesFlag)
{
    m_tab->MainFrame()->SetPageOrganizerMode(1);
    m_view->OnActivateView(true);
    EXPECT_FALSE(ReadingVisible());
    m_tab->MainFrame()->SetPageOrganizerMode(0);
    m_view->OnActivateView(true);
    EXPECT_TRUE(ReadingVisible());
}

TEST_F(ContainerViewTest, ReadingContainerAndPageViewFillTheView)
{
    m_tab->Frame()->resize(640, 480);
    QApplication::processEvents();
    EXPECT_EQ(m_view->size(), QSize(640, 480));
    EXPECT_EQ(m_view->GetShowView()->geometry(), m_view->rect());
    EXPECT_EQ(m_view->GetPDFView()->geometry(), m_view->GetShowView()->rect());
    // A size without width moves no child.
    m_view->resize(0, 480);
    EXPECT_EQ(m_view->GetShowView()->size(), QSize(640, 480));
}

TEST_F(ContainerViewTest, GoToPageMessageCountsFromOne)
{
    EXPECT_EQ(m_view->OnGoToPageMessage(3), 1);
    QApplication::processEvents();
    EXPECT_EQ(m_view->GetCurrentPageIndex(), 2);
    EXPECT_EQ(m_tab->Document()->GetPage(2), m_view->GetPage(2));
}

TEST_F(ContainerViewTest, FindCloseHidesTheFindBar)
{
    COrvEdt_PDFView* pageView = m_view->GetPDFView();
    pageView->OnFind();
    ASSERT_NE(pageView->Commands().GetFindBar(), nullptr);
    EXPECT_TRUE(pageView->Commands().GetFindBar()->isVisibleTo(pageView->viewport()));
    EXPECT_TRUE(m_view->ExecuteCommand(cmd::kFindClose));
    EXPECT_FALSE(pageView->Commands().GetFindBar()->isVisibleTo(pageView->viewport()));
}

}  // namespace

namespace {

TEST_F(ContainerViewTest, ToolButtonsAreMarkedForTheCurrentTool)
{
    struct Case {
        const char* tool;
        int modeFlags;
        unsigned command;
        bool checked;
    };
    const Case cases[] = {
        {"Hand", 0, cmd::kToolHand, true},
        {"Hand", 0, cmd::kToolSelectText, false},
        {"SelectText", 0, cmd::kToolSelectText, true},
        {"SelectText", 1, cmd::kToolSelectText, false},
        {"SelectText", 1, cmd::kToolTranslateSelect, true},
        {"SelectText", 0, cmd::kToolTranslateSelect, false},
    };
    IHost* host = ToolHost();
    for (const Case& c : cases) {
        host->SetCurrentTool(c.tool, 1);
        host->SetModeFlags(c.modeFlags);
        COrvendPDFView::CommandState state;
        state.checked = !c.checked;
        ASSERT_TRUE(m_view->UpdateCommandState(c.command, &state)) << c.command;
        EXPECT_EQ(state.checked, c.checked) << c.tool << " " << c.command;
    }
    host->SetModeFlags(0);
    host->SetCurrentTool("Hand", 1);
    COrvendPDFView::CommandState untouched;
    EXPECT_FALSE(m_view->UpdateCommandState(cmd::kEditCopy, &untouched));
}

TEST(ContainerViewCommandState, DeletingPagesNeedsTwoPagesAndAssembling)
{
    ContributeToToolHost();
    const QString path = ScratchPath(QStringLiteral("one-page.pdf"));
    ASSERT_TRUE(WriteTextPdf(path, {{{72, 700, QStringLiteral("Only")}}}));
    COpenTab tab(path);
    COrvendPDFView* view = tab.Frame()->GetDocView();
    COrvendPDFView::CommandState state;
    ASSERT_TRUE(view->UpdateCommandState(cmd::kDeletePages, &state));
    EXPECT_FALSE(state.enabled);
    ASSERT_TRUE(view->UpdateCommandState(cmd::kInsertPagesFromFile, &state));
    EXPECT_TRUE(state.enabled) << "an unprotected document allows assembling";
    // A disabled command is consumed without effect.
    EXPECT_TRUE(view->ExecuteCommand(cmd::kDeletePages));
}

}  // namespace

namespace {

// Counts the pixels of the page view that are the blue of the squares the test file draws.
int BluePixels(COrvEdt_PDFView* view)
{
    const QImage image = view->viewport()->grab().toImage();
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
        }
    return blue;
}

}  // namespace

TEST(ContainerViewReload, TheFirstSaveOfAnUntitledDocumentRebindsTheView)
{
    ToolHost();
    const QString source = ScratchPath(QStringLiteral("squares-source.pdf"));
    ASSERT_TRUE(pageview_test::WriteSquaresPdf(source, 3));
    EngineRef<IPD_Document> engine(PDSDK_NewDocument());
    ASSERT_EQ(engine->Load(source.toUtf8().constData(), 0), PD_LOAD_OK);

    // An untitled document in a tab, as a new or converted document is shown.
    COrvEdt_MultiDocTemplate docTemplate(doctest::Services());
    QPointer<CChildFrame> frame;
    docTemplate.SetFrameFactory([&](COrvendPDFDoc* document) {
        frame = CChildFrame::CreateForDocument(document, nullptr, [](COrvendPDFDoc*) {});
        return frame != nullptr;
    });
    COrvendPDFDoc* document = docTemplate.OpenEngineDocument(engine.release(), QStringLiteral("Untitled"));
    ASSERT_NE(document, nullptr);
    frame->resize(700, 600);
    frame->show();
    COrvEdt_PDFView* view = frame->GetDocView()->GetPDFView();
    // A whole page in view, so that its square shows.
    EXPECT_TRUE(view->ExecuteCommand(cmd::kZoomFitPage));
    ASSERT_TRUE(pageview_test::WaitForRendering(view));
    ASSERT_GT(BluePixels(view), 0);

    const QString target = ScratchPath(QStringLiteral("squares-saved.pdf"));
    QFile::remove(target);
    document->SetSaveFileChooser([&](const QString&) { return target; });
    ASSERT_TRUE(document->Save());
    ASSERT_FALSE(document->IsUntitled());

    // The document now reads the written file; the view's pages are the new document's pages,
    // and after a zoom step it still shows them.
    IPD_Document* reloaded = document->GetEngineDocument();
    for (int i = 0; i < document->GetPageCount(); ++i) {
        EngineRef<IPD_Page> fresh(reloaded->GetPage(i));
        ASSERT_NE(view->GetPage(i)->GetEnginePage(), nullptr);
        EXPECT_EQ(view->GetPage(i)->GetEnginePage()->GetHandle(), fresh->GetHandle());
    }
    EXPECT_TRUE(view->ExecuteCommand(cmd::kZoomOut));
    ASSERT_TRUE(pageview_test::WaitForRendering(view));
    EXPECT_GT(BluePixels(view), 0);

    frame->SetSavePrompt([](const QString&, QWidget*) { return 7; });
    frame->close();
    QApplication::processEvents();
}
