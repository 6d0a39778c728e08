// The navigation panel in a real document tab: opened and closed by the command, F4 and the
// page view's menu; its width never leaves the page view without room.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "common/NavTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/frame/OrvendPDFView.h"
#include "document/view/OrvEdt_PDFView.h"
#include "mainframe/MainFrame.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPane.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "program/OrvendPDFApp.h"

using namespace navtest;

namespace {

class PanelTest : public AppFixture {};

}  // namespace

TEST_F(PanelTest, TheCommandAndF4OpenAndCloseThePanel)
{
    IDocument* document = Open(MakePdf(ScratchDir("panel") + "/a.pdf", {612, 612}));
    ASSERT_NE(document, nullptr);
    COrvEdt_NavPanelView* panel = Panel(document);
    ASSERT_NE(panel, nullptr);
    COrvEdt_PDFView* view = PageView(document);
    COrvendPDFView* container = DocView(document);
    // A first start opens the panel expanded, the page view beside it.
    EXPECT_EQ(panel->IsExpanded(), 1);
    EXPECT_EQ(container->IsNavigationPaneShown(), 1);
    const int besidePanel = view->width();
    EXPECT_EQ(view->geometry().left(), panel->geometry().right() + 1);

    EXPECT_TRUE(container->ExecuteCommand(cmd::kToggleNavigationPanel));
    Pump(50);
    EXPECT_EQ(panel->IsExpanded(), 0);
    EXPECT_EQ(panel->width(), COrvEdt_NavPanelView::kStripWidth);
    EXPECT_GT(view->width(), besidePanel);
    COrvendPDFView::CommandState state;
    ASSERT_TRUE(container->UpdateCommandState(cmd::kToggleNavigationPanel, &state));
    EXPECT_FALSE(state.checked);

    // F4 in the page view opens it again.
    view->setFocus();
    QTest::keyClick(view->viewport(), Qt::Key_F4);
    Pump(50);
    EXPECT_EQ(panel->IsExpanded(), 1);
    EXPECT_EQ(view->width(), besidePanel);
}

TEST_F(PanelTest, AStripButtonShowsItsPaneAndTheCheckedOneCollapses)
{
    IDocument* document = Open(MakePdf(ScratchDir("panel") + "/b.pdf", {612}));
    COrvEdt_NavPanelView* panel = Panel(document);
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->Button(cmd::kNavBookmarks), Qt::LeftButton);
    Pump(20);
    ASSERT_NE(panel->Pane(cmd::kNavBookmarks), nullptr);
    EXPECT_TRUE(panel->Pane(cmd::kNavBookmarks)->isVisible());
    EXPECT_FALSE(panel->Pane(cmd::kNavThumbnails)->isVisible());
    QTest::mouseClick(panel->Button(cmd::kNavBookmarks), Qt::LeftButton);
    Pump(20);
    EXPECT_EQ(panel->IsExpanded(), 0);
}

TEST_F(PanelTest, AWideGripDragLeavesThePageViewItsRoom)
{
    IDocument* document = Open(MakePdf(ScratchDir("panel") + "/c.pdf", {612}));
    COrvEdt_NavPanelView* panel = Panel(document);
    COrvEdt_ShowView* show = ShowView(document);
    ASSERT_NE(panel, nullptr);
    // A drag far beyond the window's right edge, through real mouse events on the grip.
    const QPoint grip(panel->width() - 4, 200);
    QTest::mousePress(panel, Qt::LeftButton, {}, grip);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(grip.x() + 5000, 200),
                        panel->mapToGlobal(QPointF(grip.x() + 5000, 200)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(panel, &release);
    Pump(50);
    EXPECT_GE(PageView(document)->width(), 100);
    EXPECT_LE(panel->width(), show->width() - 100);
    // And the window made narrow: still some width for the page view.
    app->MainFrame()->resize(300, 600);
    Pump(50);
    EXPECT_GT(PageView(document)->width(), 0);
}

TEST_F(PanelTest, AddBookmarkFromThePageOpensTheBookmarks)
{
    IDocument* document = Open(MakePdf(ScratchDir("panel") + "/d.pdf", {612, 612}));
    COrvEdt_NavPanelView* panel = Panel(document);
    ASSERT_NE(panel, nullptr);
    panel->SetExpanded(0);
    // The page wrapper's request goes through the container to the panel, which makes its
    // bookmarks pane when needed.
    EXPECT_EQ(document->GetPage(1)->AddBookmark(QStringLiteral("Here"), 10, 700, 1.0f), 1);
    EXPECT_EQ(panel->IsExpanded(), 1);
    ASSERT_NE(panel->Pane(cmd::kNavBookmarks), nullptr);
    EXPECT_TRUE(panel->Pane(cmd::kNavBookmarks)->isVisible());
    EXPECT_EQ(document->IsModified(), 1);
}
