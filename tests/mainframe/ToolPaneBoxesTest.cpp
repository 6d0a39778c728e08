// The boxes of the main window: the find box of the tool pane, the page box and the zoom box of
// the page bar, and the keys the find box keeps for itself.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "common/MainFrameTestSupport.h"
#include "common/PdfBuilder.h"
#include "common/WaitFor.h"
#include "contracts/CommandIds.h"
#include "document/view/FindBar.h"
#include "document/view/MainToolPaneWnd.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewCommands.h"
#include "document/view/PageViewFacade.h"
#include "document/view/PageViewReadAhead.h"
#include "document/view/ZoomLadder.h"
#include "mainframe/MainFrame.h"
#include "mainframe/OrvEdt_ToolPane.h"
#include "uikit/FlatEdit.h"
#include "uikit/PageNumberEdit.h"
#include "uikit/UiPageBoxElement.h"

using namespace mainframe_test;

namespace {

class ToolPaneBoxesTest : public CRunningProgram {
protected:
    void SetUp() override
    {
        CRunningProgram::SetUp();
        const QString path = ScratchPath(QStringLiteral("ten.pdf"));
        QList<QStringList> pages;
        for (int i = 1; i <= 10; ++i)
            pages << QStringList{QStringLiteral("Page %1 text").arg(i)};
        pages[6] << QStringLiteral("the needle is here");
        ASSERT_TRUE(WriteTextPdf(path, pages));
        OpenWithKeys(path);
        ASSERT_NE(ActivePageView(), nullptr);
        ProcessEvents(50);
    }
    QLineEdit* FindEdit() const { return static_cast<QLineEdit*>(Frame()->GetToolPane()->GetFindEditWindow()); }
    void TypeInto(QWidget* widget, const QString& text)
    {
        Click(widget, widget->rect().center());
        QTest::keyClicks(widget, text);
        ProcessEvents();
    }
};

TEST_F(ToolPaneBoxesTest, CtrlFThenTypingAndEnterFindsTheWord)
{
    Frame()->activateWindow();
    ActivePageView()->setFocus();
    ProcessEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    ProcessEvents(50);
    COrvEdt_PDFView* view = ActivePageView();
    ASSERT_NE(view->Commands().GetFindBar(), nullptr);
    ASSERT_TRUE(view->Commands().GetFindBar()->isVisible());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("needle"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ProcessEvents(50);
    EXPECT_EQ(view->Commands().GetFindBar()->Edit()->text(), QStringLiteral("needle")) << "the typing went into the bar";
    EXPECT_EQ(view->Commands().GetFindBar()->GetPage(), 6) << "and Enter found the match on page 7";
}

TEST_F(ToolPaneBoxesTest, EnterInTheFindBoxFindsTheWord)
{
    QLineEdit* edit = FindEdit();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisible()) << "the find box is on screen in a window wide enough";
    TypeInto(edit, QStringLiteral("needle"));
    QTest::keyClick(edit, Qt::Key_Return);
    ProcessEvents(50);
    COrvEdt_PDFView* view = ActivePageView();
    ASSERT_NE(view->Commands().GetFindBar(), nullptr);
    EXPECT_TRUE(view->Commands().GetFindBar()->isVisible());
    EXPECT_EQ(view->Commands().GetFindBar()->Edit()->text(), QStringLiteral("needle"));
    EXPECT_EQ(view->Commands().GetFindBar()->GetPage(), 6) << "the match is on page 7";
    EXPECT_EQ(Frame()->GetFindText(), QStringLiteral("needle"));
}

TEST_F(ToolPaneBoxesTest, TheFindBoxKeepsSelectAllCopyCutAndPaste)
{
    QLineEdit* edit = FindEdit();
    TypeInto(edit, QStringLiteral("word"));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("word"));
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("word"));
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(edit->text().isEmpty());
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("wordword"));
}

TEST_F(ToolPaneBoxesTest, ANumberTypedIntoThePageBoxGoesThere)
{
    CMainToolPaneWnd* bar = ActivePageView()->GetPageBar();
    CPageNumberEdit* edit = bar->PageBox()->GetEdit();
    Click(edit, edit->rect().center());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("7"));
    ProcessEvents(50);
    EXPECT_EQ(ActivePageView()->GetCurrentPageIndex(), 6);
    EXPECT_EQ(bar->PageText(), QStringLiteral("7 / 10"));
}

TEST_F(ToolPaneBoxesTest, AZoomChosenFromTheZoomBoxIsApplied)
{
    CMainToolPaneWnd* bar = ActivePageView()->GetPageBar();
    AnswerNextMenu(cmd::kZoomFactorFirst + 11);  // 200%
    Click(bar, bar->ElementRect(cmd::kZoomBox).center());
    ProcessEvents(50);
    EXPECT_FLOAT_EQ(ActivePageView()->PageView().GetZoom(), 2.0f);
    EXPECT_EQ(bar->ZoomText(), QStringLiteral("200%"));
}

TEST_F(ToolPaneBoxesTest, TheZoomMenuNeverStartsTheToolThatSharesItsCommand)
{
    // 1200 % carries the number of the line tool.
    CMainToolPaneWnd* bar = ActivePageView()->GetPageBar();
    AnswerNextMenu(cmd::kToolLine);
    Click(bar, bar->ElementRect(cmd::kZoomBox).center());
    ProcessEvents(50);
    EXPECT_FLOAT_EQ(ActivePageView()->PageView().GetZoom(), 12.0f);
    EXPECT_STREQ(App()->GetCurrentTool()->GetName(), "Hand");
}

TEST_F(ToolPaneBoxesTest, PageDownAndEndScrollTheView)
{
    COrvEdt_PDFView* view = ActivePageView();
    view->setFocus();
    const int top = view->verticalScrollBar()->value();
    Keys(Qt::Key_PageDown);
    EXPECT_GT(view->verticalScrollBar()->value(), top);
    Keys(Qt::Key_End);
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    Keys(Qt::Key_Home);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    Keys(Qt::Key_Down);
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->singleStep());

    // Every page key steps its bar as the bar's own page and line steps do, from mid-way (zoomed in
    // so that the page is wider than the view and the arrows across have room to go both ways).
    view->SetZoomMode(kZoomCustom, 4.0);
    ProcessEvents(50);
    QScrollBar* vertical = view->verticalScrollBar();
    QScrollBar* horizontal = view->horizontalScrollBar();
    ASSERT_GT(horizontal->maximum(), 2 * horizontal->singleStep());
    struct Case {
        Qt::Key key;
        QScrollBar* bar;
        int step;
    } cases[] = {
        {Qt::Key_PageUp, vertical, -vertical->pageStep()},     {Qt::Key_PageDown, vertical, vertical->pageStep()},
        {Qt::Key_Up, vertical, -vertical->singleStep()},       {Qt::Key_Down, vertical, vertical->singleStep()},
        {Qt::Key_Left, horizontal, -horizontal->singleStep()}, {Qt::Key_Right, horizontal, horizontal->singleStep()},
    };
    for (const Case& c : cases) {
        const int middle = (c.bar->minimum() + c.bar->maximum()) / 2;
        c.bar->setValue(middle);
        ProcessEvents();
        Keys(c.key);
        EXPECT_EQ(c.bar->value(), middle + c.step) << "key " << int(c.key);
    }
}

// A book of letter pages with one poster page far in: the poster's size is read only after the
// first pages are shown, and the fit then takes it in. The box must say the zoom the pages are
// drawn at, not the one they were first shown at.
class MixedPageSizesTest : public CRunningProgram {};

TEST_F(MixedPageSizesTest, TheZoomBoxFollowsTheFitWhenALatePageProvesLarger)
{
    constexpr int kPages = 40, kPoster = 30;
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int i = 0; i < kPages; ++i)
        kids += std::to_string(i + 3) + " 0 R ";
    objects.push_back("<< /Type /Pages /Count " + std::to_string(kPages) + " /Kids [" + kids + "] >>");
    for (int i = 0; i < kPages; ++i) {
        const char* box = i == kPoster ? "[0 0 8400 8400]" : "[0 0 612 792]";
        objects.push_back(std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + box + " >>");
    }
    const QString path = ScratchPath(QStringLiteral("poster-inside.pdf"));
    ASSERT_TRUE(orvend::test::WritePdf(path.toStdString(), objects));
    OpenWithKeys(path);
    COrvEdt_PDFView* view = ActivePageView();
    ASSERT_NE(view, nullptr);
    IPD_Viewer* viewer = view->GetViewer();
    // Every page size is read and the view drawn once the render steps stop. A letter page fits
    // any window of this test at 30 % and more, the poster below 15 %.
    ASSERT_TRUE(orvend::test::WaitFor(
        [&] { return viewer->GetZoom() < 0.15f && !view->ReadAhead().IsRenderTimerRunning(); },
        "the poster page taken into the fit"));
    ProcessEvents();
    EXPECT_EQ(view->GetPageBar()->ZoomText().toStdString(),
              QStringLiteral("%1%").arg(static_cast<int>(viewer->GetZoom() * 100)).toStdString());
}

}  // namespace
