// The document tab's frame: tabs added and titled, closing with and without the save question,
// activation and the tool-pane owner, full screen from the container view's keys.
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "SelectTextTestSupport.h"
#include "contracts/IHost.h"
#include "document/DocumentTestSupport.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/MainFrame.h"

using namespace viewb_test;

namespace {

QString TwoPagePdf()
{
    const QString path = ScratchPath(QStringLiteral("tab.pdf"));
    WriteTextPdf(path, {{{72, 700, QStringLiteral("Tab one")}}, {{72, 700, QStringLiteral("Tab two")}}});
    return path;
}

TEST(MainFrameTabText, DropsThePdfEndingAndAddsTheMarks)
{
    EXPECT_EQ(CMainFrame::MakeTabText(QStringLiteral("report.pdf"), 0, 0), QStringLiteral("report"));
    EXPECT_EQ(CMainFrame::MakeTabText(QStringLiteral("report.PDF"), 1, 0), QStringLiteral("report*"));
    EXPECT_EQ(CMainFrame::MakeTabText(QStringLiteral("notes.txt"), 0, 0), QStringLiteral("notes.txt"));
    EXPECT_EQ(CMainFrame::MakeTabText(QStringLiteral(".pdf"), 0, 0), QStringLiteral(".pdf"));
    EXPECT_TRUE(CMainFrame::MakeTabText(QStringLiteral("a.pdf"), 1, 1).startsWith(QStringLiteral("a[")));
    EXPECT_TRUE(CMainFrame::MakeTabText(QStringLiteral("a.pdf"), 1, 1).endsWith(QStringLiteral("]*")));
}

TEST(ChildFrameTest, OpeningAddsAnActiveTitledTab)
{
    COpenTab tab(TwoPagePdf());
    ASSERT_NE(tab.Frame(), nullptr);
    CDocTabBar* tabs = tab.MainFrame()->GetTabBar();
    ASSERT_EQ(tabs->GetTabCount(), 1);
    EXPECT_EQ(tabs->GetTab(0)->title, QStringLiteral("tab"));
    EXPECT_EQ(tab.MainFrame()->GetActiveChildFrame(), tab.Frame());
    EXPECT_EQ(tab.MainFrame()->GetActiveDocView(), tab.Frame()->GetDocView());
    EXPECT_EQ(tab.MainFrame()->GetToolPaneOwner(), tab.Frame()->GetDocView());
    EXPECT_EQ(tab.Frame()->GetDocumentTitle(), QStringLiteral("tab.pdf"));
    // The document's pages are the page view's wrappers.
    EXPECT_NE(tab.Document()->GetPage(1), nullptr);
}

TEST(ChildFrameTest, ModifiedMarkFollowsTheDocumentsOwnTab)
{
    COpenTab tab(TwoPagePdf());
    tab.Document()->SetModified(1);
    EXPECT_EQ(tab.MainFrame()->GetTabBar()->GetTab(0)->title, QStringLiteral("tab*"));
}

TEST(ChildFrameTest, ClosingAnUnmodifiedDocumentAsksNothing)
{
    COpenTab tab(TwoPagePdf());
    int asked = 0;
    tab.Frame()->SetSavePrompt([&asked](const QString&, QWidget*) { return ++asked, 2; });
    QPointer<CChildFrame> frame = tab.Frame();
    EXPECT_TRUE(frame->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(tab.MainFrame()->GetTabBar()->GetTabCount(), 0);
    EXPECT_EQ(tab.MainFrame()->GetToolPaneOwner(), nullptr);
}

TEST(ChildFrameTest, CancelInTheSaveQuestionKeepsTheTabOpenAndModified)
{
    COpenTab tab(TwoPagePdf());
    tab.Document()->SetModified(1);
    QString askedTitle;
    tab.Frame()->SetSavePrompt([&askedTitle](const QString& title, QWidget*) { return askedTitle = title, 2; });
    EXPECT_FALSE(tab.Frame()->close());
    EXPECT_EQ(askedTitle, QStringLiteral("tab.pdf"));
    EXPECT_EQ(tab.MainFrame()->GetTabBar()->GetTabCount(), 1);
    EXPECT_EQ(tab.MainFrame()->GetTabState(tab.Frame()), 1);
    EXPECT_EQ(tab.Document()->IsModified(), 1);
}

TEST(ChildFrameTest, DontSaveClosesTheModifiedDocument)
{
    COpenTab tab(TwoPagePdf());
    tab.Document()->SetModified(1);
    tab.Frame()->SetSavePrompt([](const QString&, QWidget*) { return 7; });
    EXPECT_TRUE(tab.Frame()->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tab.MainFrame()->GetTabBar()->GetTabCount(), 0);
}

// At shut-down the main window goes with its tabs. A tab's views still reach their tab as they
// go (through it, the main window's find box), so they go while the tab is whole, not among the
// plain widget's children after the tab's own part has gone.
TEST(ChildFrameTest, ViewsGoWhileTheirFrameIsWholeWhenTheMainWindowGoes)
{
    ToolHost();
    auto mainFrame = std::make_unique<CMainFrame>();
    mainFrame->show();
    auto document = std::make_unique<COrvendPDFDoc>();
    document->SetServices(doctest::Services());
    ASSERT_TRUE(document->OnOpenDocument(TwoPagePdf()));
    CChildFrame* frame = CChildFrame::CreateForDocument(document.get(), mainFrame.get(), [](COrvendPDFDoc*) {});
    ASSERT_NE(frame, nullptr);
    bool viewGone = false, frameWhole = false;
    QObject::connect(frame->GetDocView(), &QObject::destroyed, [&] {
        viewGone = true;
        frameWhole = qobject_cast<CChildFrame*>(frame) != nullptr;
    });
    mainFrame.reset();
    EXPECT_TRUE(viewGone);
    EXPECT_TRUE(frameWhole);
}

TEST(ContainerViewKeys, F11EntersFullScreenAndEscLeavesIt)
{
    COpenTab tab(TwoPagePdf());
    COrvendPDFView* view = tab.Frame()->GetDocView();
    QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
    QApplication::sendEvent(view, &f11);
    EXPECT_EQ(tab.MainFrame()->IsFullScreen(), 1);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view, &esc);
    EXPECT_EQ(tab.MainFrame()->IsFullScreen(), 0);
}

}  // namespace

namespace {

class RecordingListener : public IDocumentListener {
public:
    void OnDocumentActivated(IDocument* document) override { events << QStringLiteral("on:%1").arg(Name(document)); }
    void OnDocumentDeactivated(IDocument* document) override { events << QStringLiteral("off:%1").arg(Name(document)); }
    void OnDocumentClosing(IDocument*) override {}
    void OnBeforeSave(IDocument*) override {}
    void OnAfterSave(IDocument*) override {}
    QString Name(IDocument* document) const { return static_cast<COrvendPDFDoc*>(document)->GetTitle(); }
    QStringList events;
};

TEST(ChildFrameActivation, SwitchingTabsAnnouncesBothDocumentsAndMovesTheOwner)
{
    static RecordingListener listener;
    static bool added = false;
    if (!added) {
        ToolHost()->AddDocumentListener(&listener);
        added = true;
    }
    COpenTab tab(TwoPagePdf());
    const QString otherPath = ScratchPath(QStringLiteral("other.pdf"));
    ASSERT_TRUE(WriteTextPdf(otherPath, {{{72, 700, QStringLiteral("Other")}}}));
    auto* other = new COrvendPDFDoc;
    other->SetServices(doctest::Services());
    ASSERT_TRUE(other->OnOpenDocument(otherPath));
    listener.events.clear();
    CChildFrame* second = CChildFrame::CreateForDocument(other, tab.MainFrame(), [](COrvendPDFDoc* d) { delete d; });
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(tab.MainFrame()->GetActiveChildFrame(), second);
    EXPECT_EQ(tab.MainFrame()->GetToolPaneOwner(), second->GetDocView());
    EXPECT_EQ(listener.events, (QStringList{QStringLiteral("off:tab.pdf"), QStringLiteral("on:other.pdf")}));

    listener.events.clear();
    tab.MainFrame()->ActivateDocumentTab(tab.Frame());
    EXPECT_EQ(tab.MainFrame()->GetActiveDocView(), tab.Frame()->GetDocView());
    EXPECT_EQ(listener.events, (QStringList{QStringLiteral("off:other.pdf"), QStringLiteral("on:tab.pdf")}));
    second->SetSavePrompt([](const QString&, QWidget*) { return 7; });
    second->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
