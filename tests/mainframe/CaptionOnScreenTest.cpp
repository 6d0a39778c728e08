// The caption under a real window manager (openbox on Xvfb), pressed with real X pointer events
// (xdotool sends them through the X server's test extension, as a touchpad or a mouse would):
// what the offscreen platform cannot show, the window manager's own moves and states.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>

#include "common/MainFrameTestSupport.h"
#include "common/WaitFor.h"
#include "common/OnScreen.h"
#include "contracts/CommandIds.h"
#include "document/frame/ChildFrame.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TitleBar.h"
#include "security/DocumentPropertiesDlg.h"
#include "uikit/UiElementGroup.h"

using namespace mainframe_test;

namespace {

// How long the window manager and the program may take over one step before it counts as a hang.
constexpr int kPatienceMs = 60000;

class CaptionOnScreenTest : public CRunningProgram {
protected:
    // xdotool's commands, chained in one call so that nothing comes between them.
    static void Pointer(const QStringList& commands)
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            << "xdotool is missing (Debian package xdotool)";
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), commands), 0) << commands.join(u' ').toStdString();
    }
    static QStringList MoveTo(const QPoint& screenPoint)
    {
        return {QStringLiteral("mousemove"), QString::number(screenPoint.x()), QString::number(screenPoint.y())};
    }
    QPoint OnScreen(const QPoint& captionPoint) const { return Frame()->GetTitleBar()->mapToGlobal(captionPoint); }
    // A tab's body, away from its close mark.
    QPoint TabBody(int index) const
    {
        return OnScreen(Frame()->GetTabBar()->GetTab(index)->rect.center() - QPoint(40, 0));
    }
    // Caption space between the start-page button and the account button, where no tab is.
    QPoint EmptyCaption() const
    {
        CTitleBar* bar = Frame()->GetTitleBar();
        return OnScreen(QPoint((bar->GetTabBar()->GetArea().right() + bar->RightGroup()->GetRect().left()) / 2, 20));
    }
    void ShowRestoredWithTwoTabs()
    {
        OpenWithKeys(Scratch(QStringLiteral("first.pdf")));
        OpenWithKeys(Scratch(QStringLiteral("second.pdf")));
        ASSERT_EQ(TabCount(), 2);
        Frame()->showNormal();
        Frame()->setGeometry(150, 60, 1200, 860);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame(), kPatienceMs));
        ASSERT_TRUE(orvend::test::WaitFor([this] { return Frame()->geometry().topLeft() == QPoint(150, 60); }));
    }
    CChildFrame* TabFrame(int index) const { return Frame()->GetTabBar()->GetTab(index)->frame; }

private:
    static QString Scratch(const QString& name)
    {
        const QString path = ScratchPath(name);
        EXPECT_TRUE(WriteTextPdf(path, {{name}}));
        return path;
    }
};

// A tap (press and release with nothing between) on a tab activates it and nothing more: the
// pointer moved afterwards does not drag the window, and the next click is the user's.
TEST_F(CaptionOnScreenTest, ATapOnATabStartsNoMoveAndTheNextClickIsTheUsers)
{
    if (orvend::test::HandedToAScreen())
        return;
    ShowRestoredWithTwoTabs();
    const QPoint before = Frame()->pos();
    const QPoint first = TabBody(0), second = TabBody(1);
    Pointer(MoveTo(first) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mouseup"),
                                       QStringLiteral("1")});
    ASSERT_TRUE(orvend::test::WaitFor([this] { return ActiveChild() == TabFrame(0); })) << "the tap did not reach the tab";
    // The pointer wanders over the caption and clicks the other tab.
    Pointer(MoveTo(first + QPoint(30, 120)));
    Pointer(MoveTo(second + QPoint(10, 60)));
    Pointer(MoveTo(second) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(orvend::test::WaitFor([this] { return ActiveChild() == TabFrame(1); })) << "the click after the tap was swallowed";
    EXPECT_EQ(Frame()->pos(), before);
}

// A tab's right-click menu → Properties, clicked, and the dialog closed by its cross, the pointer
// then moved over the page: the tab is drawn as the pointer left it, not hovered.
TEST_F(CaptionOnScreenTest, ATabIsNotHoveredOnceItsPropertiesHaveClosed)
{
    if (orvend::test::HandedToAScreen())
        return;
    ShowRestoredWithTwoTabs();
    ASSERT_EQ(ActiveChild(), TabFrame(1));
    const QPoint overPage = Frame()->mapToGlobal(QPoint(Frame()->width() / 2, Frame()->height() - 60));
    // The menu and the dialog run their own event loops: they are answered from a timer. A click
    // that missed (the window manager placed the window after it was first shown) is given again
    // once the window is still there three seconds after it; past all patience the menu or dialog is
    // closed here, so that the test fails instead of waiting in their loops for ever.
    enum { kMenu, kDialog, kDone } step = kMenu;
    bool gaveUp = false;
    // Not waited for: the program sees the pointer's moves as they happen.
    QProcess xdotool;
    QElapsedTimer patience, sinceClick;
    patience.start();
    const auto click = [&](const QPoint& at, const QStringList& after) {
        sinceClick.invalidate();
        xdotool.start(QStringLiteral("xdotool"), MoveTo(at) + QStringList{QStringLiteral("sleep"), QStringLiteral("0.2"),
                                                                         QStringLiteral("click"), QStringLiteral("1")} +
                                                     after);
    };
    // Whether the last click may still be on its way: xdotool runs, or ended less than 3 s ago.
    const auto clicking = [&] {
        if (xdotool.state() != QProcess::NotRunning)
            return true;
        if (!sinceClick.isValid())
            sinceClick.start();
        return sinceClick.elapsed() < 3000;
    };
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (patience.elapsed() > kPatienceMs) {
            gaveUp = true;
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
            return;
        }
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && menu->windowHandle() && menu->windowHandle()->isExposed() && (step == kMenu || !clicking())) {
            for (QAction* action : menu->actions())
                if (action->data().toUInt() == cmd::kDocumentProperties) {
                    step = kDialog;
                    click(menu->mapToGlobal(menu->actionGeometry(action).center()), {});
                }
            return;
        }
        auto* dialog = dynamic_cast<CDocumentPropertiesDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle()->isExposed() || !dialog->isActiveWindow() || step == kMenu ||
            (step == kDone && clicking()) || xdotool.state() != QProcess::NotRunning)
            return;
        step = kDone;
        click(dialog->mapToGlobal(dialog->CloseRect().center()),
              QStringList{QStringLiteral("sleep"), QStringLiteral("0.5")} + MoveTo(overPage - QPoint(100, 100)) +
                  QStringList{QStringLiteral("sleep"), QStringLiteral("0.2")} + MoveTo(overPage));
    });
    driver.start(20);
    Pointer(MoveTo(TabBody(0)) + QStringList{QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("click"),
                                             QStringLiteral("3")});
    ASSERT_TRUE(orvend::test::WaitFor([&] {
        return gaveUp || (step == kDone && !QApplication::activeModalWidget() && xdotool.state() == QProcess::NotRunning);
    }))
        << "the properties dialog never came";
    ASSERT_FALSE(gaveUp) << "the menu or the dialog did not close on its clicks";
    EXPECT_TRUE(orvend::test::WaitFor(
        [this] { return Frame()->GetTabBar()->GetTab(0)->state == CDocTabItem::kNormal; }, "the tab drawn normal"));
}

// A double click on empty caption space maximises the window, and the next one restores it,
// through the window manager.
TEST_F(CaptionOnScreenTest, ADoubleClickOnTheCaptionMaximisesAndRestores)
{
    if (orvend::test::HandedToAScreen())
        return;
    ShowRestoredWithTwoTabs();
    const QRect restored = Frame()->geometry();
    const QStringList doubleClick{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                  QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")};
    Pointer(MoveTo(EmptyCaption()) + doubleClick);
    EXPECT_TRUE(orvend::test::WaitFor([this] { return Frame()->isMaximized(); })) << "not maximised";
    ASSERT_TRUE(orvend::test::WaitFor([this] { return Frame()->geometry().width() > 1200; })) << "the window kept its size";
    // Two double clicks, not one quadruple click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    Pointer(MoveTo(EmptyCaption()) + doubleClick);
    EXPECT_TRUE(orvend::test::WaitFor([this] { return !Frame()->isMaximized(); })) << "not restored";
    EXPECT_TRUE(orvend::test::WaitFor([this, restored] { return Frame()->geometry().size() == restored.size(); }));
}

}  // namespace
