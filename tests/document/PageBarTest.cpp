// The floating page bar of the page view: its buttons' states, the zoom menu's mark, the page
// box's growth and the pin.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include "PageViewTestSupport.h"
#include "app/Host.h"
#include "common/TestEnvironment.h"
#include "contracts/CommandIds.h"
#include "document/tools/HandTool.h"
#include "document/view/MainToolPaneWnd.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewLayout.h"
#include "document/view/PageBarTable.h"
#include "document/view/ViewPreferences.h"
#include "uikit/UiButton.h"
#include "uikit/UiPageBoxElement.h"
#include "uikit/UiZoomBoxElement.h"

using namespace pageview_test;

namespace {

// Drives the page view's floating bar with synthetic mouse events and checks it against the view,
// the zoom menu and the stored preferences. OpenView shows a view over a test document, waits for
// its drawing and runs the bar's idle update, which the button states depend on. ClickElement
// presses and releases at an element's centre and then drains the event loop, so a test can read
// the outcome straight away. Each test declares its document before the view, so the view is
// destroyed first.
void ClickElement(CMainToolPaneWnd* bar, unsigned command)
{
    const QPointF at = bar->ElementRect(command).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    // On a release, Qt's held-buttons argument no longer includes the button that went up, hence
    // NoButton here against LeftButton in the press.
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    QApplication::processEvents();
}

class PageBarTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString dir = QString::fromStdString(orvend::test::MakeScratchDir("pagebar"));
        m_path = dir + "/ten.pdf";
        ASSERT_TRUE(WriteSquaresPdf(m_path, 10));
        // With a single page the first page is also the last, the case where Previous and Next are
        // both off.
        m_onePage = dir + "/one.pdf";
        ASSERT_TRUE(WriteSquaresPdf(m_onePage, 1));
        m_tool.SetHost(&m_host);
        // The tool is added before it is made current, because SetCurrentTool picks it by name.
        m_host.AddTool(&m_tool);
        m_host.SetCurrentTool("Hand", 1);
        // The zoom menu the program's frame would make.
        CUiButton::SetMenuFactory([](int menuId, QWidget* parent) -> QMenu* {
            if (menuId != menu_id::kZoomFactors)
                return nullptr;
            auto* menu = new QMenu(parent);
            // Each entry carries its command as data: entry 10 holds kZoomFactorFirst + 10, which
            // the menu test expects to be the mark for 150%. The texts are bare indices and are
            // not checked.
            for (unsigned i = 0; i < kZoomFactorCount; ++i)
                menu->addAction(QString::number(i))->setData(cmd::kZoomFactorFirst + i);
            return menu;
        });
    }
    // The factory is static state of CUiButton and would otherwise outlive this fixture.
    void TearDown() override { CUiButton::SetMenuFactory(nullptr); }
    std::unique_ptr<COrvEdt_PDFView> OpenView(CTestDocument* document)
    {
        auto view = std::make_unique<COrvEdt_PDFView>();
        view->SetHost(&m_host);
        view->Layout().SetViewPreferences(&m_preferences);
        view->SetDocument(document);
        // Sized and shown before OnInitialUpdate, so the document is first laid out for the 800 by
        // 600 window.
        view->resize(800, 600);
        view->show();
        QApplication::processEvents();
        view->OnInitialUpdate();
        WaitForRendering(view.get());
        view->GetPageBar()->OnIdleUpdateCmdUI();
        return view;
    }
    // Runs the idle update before reading, since an element keeps the state of its last update and
    // would lag behind a page or zoom change.
    bool Disabled(COrvEdt_PDFView* view, unsigned command)
    {
        view->GetPageBar()->OnIdleUpdateCmdUI();
        return view->GetPageBar()->Element(command)->IsDisabled();
    }

    QString m_path, m_onePage;
    CHost m_host;
    CHandTool m_tool;
    CViewPreferences m_preferences;
};

TEST_F(PageBarTest, PreviousAndNextFollowThePage)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    EXPECT_TRUE(Disabled(view.get(), cmd::kPreviousPage));
    EXPECT_FALSE(Disabled(view.get(), cmd::kNextPage));
    // The message counts pages from 1 and GetCurrentPageIndex from 0, so page 10 is index 9.
    view->OnGoToPageMessage(10);
    EXPECT_FALSE(Disabled(view.get(), cmd::kPreviousPage));
    EXPECT_TRUE(Disabled(view.get(), cmd::kNextPage));
    ClickElement(view->GetPageBar(), cmd::kNextPage);
    EXPECT_EQ(view->GetCurrentPageIndex(), 9) << "a disabled button does nothing";
    ClickElement(view->GetPageBar(), cmd::kPreviousPage);
    EXPECT_EQ(view->GetCurrentPageIndex(), 8);

    CTestDocument one(m_onePage);
    auto single = OpenView(&one);
    EXPECT_TRUE(Disabled(single.get(), cmd::kPreviousPage));
    EXPECT_TRUE(Disabled(single.get(), cmd::kNextPage));
}

TEST_F(PageBarTest, ZoomInAndOutStopAtTheEndsOfTheLadder)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    // 64.0 is 6400% and 0.01 is 1%. At each end only the button that would lead past it is off.
    view->SetZoomMode(1, 64.0);
    EXPECT_TRUE(Disabled(view.get(), cmd::kZoomIn));
    EXPECT_FALSE(Disabled(view.get(), cmd::kZoomOut));
    view->SetZoomMode(1, 0.01);
    EXPECT_FALSE(Disabled(view.get(), cmd::kZoomIn));
    EXPECT_TRUE(Disabled(view.get(), cmd::kZoomOut));
}

TEST_F(PageBarTest, TheZoomMenuMarksTheZoomShownWhenItIsOneOfItsLevels)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    view->SetZoomMode(1, 1.5);
    static bool marked150 = false;
    // Starts at -1 so that a menu that never opened cannot pass for one without marks. In the
    // second round the value left over is 1, which fails the expected 0 just as well.
    static int markedCount = -1;
    const auto inspectMenu = [] {
        // Armed before the click, because a menu running its own event loop would hold
        // ClickElement until something closes it. The timer fires inside that loop, reads the
        // marks and closes the popup.
        QTimer::singleShot(20, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            markedCount = 0;
            for (QAction* action : menu->actions()) {
                if (action->isChecked()) {
                    ++markedCount;
                    // Each checked entry overwrites this flag, so it is only conclusive together
                    // with the count of exactly one.
                    marked150 = action->data().toUInt() == cmd::kZoomFactorFirst + 10;
                }
            }
            menu->close();
        });
    };
    inspectMenu();
    ClickElement(view->GetPageBar(), cmd::kZoomBox);
    EXPECT_EQ(markedCount, 1);
    EXPECT_TRUE(marked150);
    view->OnZoomFitWidth();
    inspectMenu();
    ClickElement(view->GetPageBar(), cmd::kZoomBox);
    EXPECT_EQ(markedCount, 0) << "the fit zoom is no level of the menu";
}

TEST_F(PageBarTest, GoingToPageTenWidensTheBarAroundItsCentre)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    CMainToolPaneWnd* bar = view->GetPageBar();
    // Measured from page 9, not page 1, so the step to page 10 changes the number from one digit
    // to two and little else.
    view->OnGoToPageMessage(9);
    QApplication::processEvents();
    const QRect before = bar->geometry();
    view->OnGoToPageMessage(10);
    QApplication::processEvents();
    const QRect after = bar->geometry();
    EXPECT_GT(after.width(), before.width());
    EXPECT_EQ(before.center().x() - after.center().x(), 0) << "grown on both sides alike";
}

TEST_F(PageBarTest, ThePinTogglesTheStoredSettingOnly)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    // The starting value is read, not assumed, so the test holds for either default: from 0 the
    // first click gives 1 and the second 0 again.
    const int before = m_preferences.GetAlwaysShowFloatBar();
    const int page = view->GetCurrentPageIndex();
    ClickElement(view->GetPageBar(), cmd::kPageBarPin);
    EXPECT_EQ(m_preferences.GetAlwaysShowFloatBar(), before ? 0 : 1);
    EXPECT_EQ(view->GetPageBar()->Element(cmd::kPageBarPin)->IsChecked(), before ? 0 : 1);
    EXPECT_EQ(view->GetCurrentPageIndex(), page);
    ClickElement(view->GetPageBar(), cmd::kPageBarPin);
    EXPECT_EQ(m_preferences.GetAlwaysShowFloatBar(), before);
}

TEST_F(PageBarTest, TheCheckedHandButtonDoesNothing)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    // SetUp has already made Hand the current tool, so this click lands on a checked button and
    // must neither clear the mark nor change the tool.
    ClickElement(view->GetPageBar(), cmd::kToolHand);
    EXPECT_STREQ(m_host.GetCurrentTool()->GetName(), "Hand");
    EXPECT_TRUE(view->GetPageBar()->Element(cmd::kToolHand)->IsChecked());
}

}  // namespace
