// What modules contribute to every document tab through the host: command handlers that answer
// the commands the tab's views do not handle, and the navigation panel as a pane beside the page
// view.
#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include "SelectTextTestSupport.h"
#include "app/Host.h"
#include "contracts/CommandIds.h"
#include "contracts/ICommandHandler.h"
#include "contracts/IPaneProvider.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"

using namespace viewb_test;

namespace {

// The first test also tries this number plus one as a command nobody knows, so no handler here may
// claim that neighbour.
constexpr unsigned kContributedCommand = 40001;

// Both methods return false for a foreign id, which tells the caller to look elsewhere, and true
// for their own. The state it reports is disabled yet checked, so a test can see that both flags
// came from here.
class RecordingCommands : public ICommandHandler {
public:
    bool ExecuteCommand(IDocument* document, unsigned commandId) override
    {
        if (commandId != kContributedCommand)
            return false;
        ran.append(document);
        return true;
    }
    bool UpdateCommandState(IDocument*, unsigned commandId, bool* enabled, bool* checked) override
    {
        if (commandId != kContributedCommand)
            return false;
        *enabled = false;
        *checked = true;
        return true;
    }
    // Borrowed pointers, one per run in the order of the runs; a command the view holds back as
    // disabled leaves the list empty.
    QList<IDocument*> ran;
};

// A pane that asks for far more width than any tab has.
class GreedyPane : public QWidget {
public:
    using QWidget::QWidget;
    // The tests' frame is 600 wide, so a layout that honoured this hint would leave the page view
    // nothing.
    QSize sizeHint() const override { return QSize(5000, 10); }
};

// Keeps the arguments of the latest CreatePane call and the pane it made, and counts the calls, so
// that a test can tell a new pane from an old one.
class WidePanel : public IPaneProvider {
public:
    QString GetPaneName() override { return QStringLiteral("Wide"); }
    int GetPlace() override { return kNavigationPanel; }
    QWidget* CreatePane(IDocument* document, IPageView* view, QWidget* parent) override
    {
        seenDocument = document;
        seenView = view;
        auto* pane = new GreedyPane(parent);
        made = pane;
        ++madeCount;
        return pane;
    }
    IDocument* seenDocument = nullptr;
    IPageView* seenView = nullptr;
    // The pane belongs to the parent it was made with, not to this provider; the QPointer turns
    // null when that parent deletes it.
    QPointer<QWidget> made;
    int madeCount = 0;
};

// SetUp wires host, document and frame in that order. The panel has to be registered before the
// frame is made, since the tests expect its pane to exist once SetUp ends.
class ContributionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ToolHost();  // the engine and the shared tools
        m_host.Initialize();
        m_host.AddCommandHandler(&m_commands);
        m_host.AddPaneProvider(&m_panel);
        const QString path = ScratchPath(QStringLiteral("contributions.pdf"));
        ASSERT_TRUE(WriteTextPdf(path, {{{72, 700, QStringLiteral("A")}}}));
        m_document = new COrvendPDFDoc;
        CDocumentServices services;
        services.host = &m_host;
        m_document->SetServices(services);
        ASSERT_TRUE(m_document->OnOpenDocument(path));
        // The frame is given this function to dispose of the document. The fixture therefore
        // closes the frame and never deletes m_document itself.
        m_frame = CChildFrame::CreateForDocument(m_document, nullptr, [](COrvendPDFDoc* d) { delete d; });
        ASSERT_NE(m_frame, nullptr);
        m_frame->resize(600, 400);
        m_frame->show();
        // Lets the show and resize events run, so that the geometry the tests read is the laid-out
        // one.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Null when an assertion ended SetUp before the frame was made.
        if (m_frame) {
            // A fixed answer replaces the question about saving, so that close() cannot stop at a
            // dialog with nobody there to answer.
            m_frame->SetSavePrompt([](const QString&, QWidget*) { return 7; });
            m_frame->close();
        }
        QApplication::processEvents();
    }

    // TearDown closes the frame before these members go, and they go in reverse order: the handler
    // and the panel first, then the host that was given their addresses.
    CHost m_host;
    RecordingCommands m_commands;
    WidePanel m_panel;
    COrvendPDFDoc* m_document = nullptr;
    QPointer<CChildFrame> m_frame;
};

TEST_F(ContributionsTest, CommandsTheViewDoesNotKnowReachTheContributedHandler)
{
    COrvendPDFView* view = m_frame->GetDocView();
    COrvendPDFView::CommandState state;
    ASSERT_TRUE(view->UpdateCommandState(kContributedCommand, &state));
    EXPECT_FALSE(state.enabled);
    EXPECT_TRUE(state.checked);
    // The handler's own rule disables it, so the view consumes it without running it.
    EXPECT_TRUE(view->ExecuteCommand(kContributedCommand));
    EXPECT_TRUE(m_commands.ran.isEmpty());
    // A command nobody knows is not taken.
    EXPECT_FALSE(view->ExecuteCommand(kContributedCommand + 1));
}

TEST_F(ContributionsTest, EnabledContributedCommandRunsForTheTabsDocument)
{
    // Returning false from UpdateCommandState means having no say about the state, and the view
    // then treats the command as enabled. ExecuteCommand is inherited, so the run is still
    // recorded.
    class Enabled : public RecordingCommands {
        bool UpdateCommandState(IDocument*, unsigned, bool*, bool*) override { return false; }
    } enabled;
    // A second host keeps m_commands out of the way, which would report the command as disabled.
    CHost host;
    host.AddCommandHandler(&enabled);
    CDocumentServices services;
    services.host = &host;
    // The frame is already up, so the view has to ask the document for its host when the command
    // comes; one remembered from SetUp would find the wrong handler.
    m_document->SetServices(services);
    EXPECT_TRUE(m_frame->GetDocView()->ExecuteCommand(kContributedCommand));
    ASSERT_EQ(enabled.ran.size(), 1);
    EXPECT_EQ(enabled.ran.front(), static_cast<IDocument*>(m_document));
}

TEST_F(ContributionsTest, TheNavigationPanelSitsLeftAndNeverTakesThePageViewsWidth)
{
    COrvEdt_ShowView* reading = m_frame->GetDocView()->GetShowView();
    ASSERT_NE(m_panel.made, nullptr);
    EXPECT_EQ(reading->GetNavPanel(), m_panel.made.data());
    EXPECT_EQ(m_panel.seenDocument, static_cast<IDocument*>(m_document));
    EXPECT_EQ(m_panel.seenView, static_cast<IPageView*>(&reading->GetPDFView()->PageView()));
    EXPECT_EQ(reading->IsNavPanelExpanded(), 1);

    const QRect panel = m_panel.made->geometry();
    const QRect pages = reading->GetPDFView()->geometry();
    EXPECT_EQ(panel.left(), 0);
    // QRect::right() is left + width - 1, so a panel 150 wide ends at 149 and the pages start at
    // 150, with neither a gap nor an overlap.
    EXPECT_EQ(pages.left(), panel.right() + 1);
    EXPECT_GE(pages.width(), 100);

    // Collapsed, the page view takes the whole width again.
    reading->SetNavPanelExpanded(0);
    EXPECT_EQ(reading->IsNavPanelExpanded(), 0);
    // Comparing with the container's rect() shows that the collapsed panel leaves no strip behind.
    EXPECT_EQ(reading->GetPDFView()->geometry(), reading->rect());
}

TEST_F(ContributionsTest, PageModeShowsAContributedOrganizerInsteadOfTheReadingContainer)
{
    class Organizer : public IPaneProvider {
    public:
        QString GetPaneName() override { return QStringLiteral("Organizer"); }
        int GetPlace() override { return kPageOrganizer; }
        QWidget* CreatePane(IDocument*, IPageView*, QWidget* parent) override { return made = new QWidget(parent); }
        QPointer<QWidget> made;
    } organizer;
    // Registered after the frame was built, so the organizer has to be looked up when page mode is
    // entered, not when the view is made.
    m_host.AddPaneProvider(&organizer);
    COrvendPDFView* view = m_frame->GetDocView();
    EXPECT_TRUE(view->ExecuteCommand(cmd::kTabPages));
    ASSERT_NE(organizer.made, nullptr);
    // isVisibleTo asks whether the widget would show if the view did, which keeps the answer
    // independent of the window's own state.
    EXPECT_TRUE(organizer.made->isVisibleTo(view));
    EXPECT_FALSE(view->GetShowView()->isVisibleTo(view));
    EXPECT_TRUE(view->ExecuteCommand(cmd::kTabEdit));
    // Leaving page mode hides the organizer and keeps it; a deleted pane would make this pointer
    // null.
    EXPECT_FALSE(organizer.made->isVisibleTo(view));
    EXPECT_TRUE(view->GetShowView()->isVisibleTo(view));
    // Deleting a child widget also takes it out of its parent, so the frame does not delete it a
    // second time when it closes.
    delete organizer.made.data();
}

TEST_F(ContributionsTest, WithoutAnOrganizerPageModeKeepsTheDocumentInView)
{
    COrvendPDFView* view = m_frame->GetDocView();
    // Only the navigation panel is registered here. The command still counts as handled, but there
    // is nothing to put in place of the reading container.
    EXPECT_TRUE(view->ExecuteCommand(cmd::kTabPages));
    EXPECT_TRUE(view->GetShowView()->isVisibleTo(view));
}

TEST_F(ContributionsTest, PageCommandsOfTheOrganizerAreDisabledUntilAHandlerKnowsThem)
{
    COrvendPDFView* view = m_frame->GetDocView();
    for (unsigned command : {cmd::kInsertPagesFromFile, cmd::kInsertBlankPage, cmd::kExtractPages, cmd::kReplacePages,
                             cmd::kSplitDocument, cmd::kDeletePages}) {
        // A fresh state in each round keeps one command's answer from passing for the next one's.
        COrvendPDFView::CommandState state;
        ASSERT_TRUE(view->UpdateCommandState(command, &state)) << command;
        EXPECT_FALSE(state.enabled) << command;
        // Consumed without effect, never passed on as if done.
        EXPECT_TRUE(view->ExecuteCommand(command)) << command;
    }
    // The rotations are there: they turn the current page until the organiser takes them over.
    COrvendPDFView::CommandState rotate;
    view->UpdateCommandState(cmd::kRotatePagesRight, &rotate);
    EXPECT_TRUE(rotate.enabled);
}

TEST_F(ContributionsTest, ToolCommandsAreDisabledWhileTheirToolIsMissing)
{
    COrvendPDFView* view = m_frame->GetDocView();
    COrvendPDFView::CommandState state;
    // True because the view knows the command; only the missing tool makes it disabled.
    ASSERT_TRUE(view->UpdateCommandState(cmd::kToolHighlight, &state));
    EXPECT_FALSE(state.enabled) << "no annotation module registers \"Highlight\" in this host";
}

TEST_F(ContributionsTest, AReloadMakesThePanelAnewOverTheNewDocumentAndKeepsItCollapsed)
{
    COrvEdt_ShowView* reading = m_frame->GetDocView()->GetShowView();
    // Follows the pane made in SetUp and turns null when the reload deletes it, while m_panel.made
    // moves on to its successor.
    QPointer<QWidget> first = m_panel.made;
    reading->SetNavPanelExpanded(0);
    ASSERT_TRUE(m_document->Reload(m_document->GetPathName()));
    QApplication::processEvents();
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(m_panel.madeCount, 2);
    // The container fetched before the reload is still the one in use: a reload replaces the pane
    // inside it, and the collapsed state stays with the container.
    EXPECT_EQ(reading->GetNavPanel(), m_panel.made.data());
    EXPECT_EQ(reading->IsNavPanelExpanded(), 0);
}

}  // namespace
