// A page-design dialog opened from the thumbnail menu, under a real window manager (openbox on
// Xvfb) with real X pointer events: its page-range popup opens under its button, where the user
// sees the button, not at the dialog's offset from the screen's corner.
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "common/MainFrameTestSupport.h"
#include "common/EventPump.h"
#include "common/OnScreen.h"
#include "contracts/CommandIds.h"
#include "mainframe/MainFrame.h"
#include "navigation/NavPageThumbnView.h"
#include "pages/DesignDialogBase.h"
#include "pages/PageRangeDlg.h"
#include "services/LangService.h"

using namespace mainframe_test;

namespace {

// How long the window manager and the program may take over one step on a loaded machine.
constexpr int kPopupPatienceMs = 10000;

class DesignPopupOnScreenTest : public CRunningProgram {
protected:
    static void ClickAt(const QPoint& screenPoint, int button = 1)
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            << "xdotool is missing (Debian package xdotool)";
        const QStringList commands{QStringLiteral("mousemove"), QString::number(screenPoint.x()),
                                   QString::number(screenPoint.y()), QStringLiteral("click"), QString::number(button)};
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), commands), 0) << commands.join(u' ').toStdString();
    }
    // Where the X server has a window, asked of the server rather than of Qt.
    static QPoint ServerPosition(const QWidget* window)
    {
        QProcess probe;
        probe.start(QStringLiteral("xdotool"),
                    {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window->winId())});
        probe.waitForFinished(kPopupPatienceMs);
        QPoint at(-1, -1);
        for (const QString& line : QString::fromLatin1(probe.readAllStandardOutput()).split(u'\n')) {
            if (line.startsWith(QLatin1String("X=")))
                at.setX(line.mid(2).toInt());
            if (line.startsWith(QLatin1String("Y=")))
                at.setY(line.mid(2).toInt());
        }
        return at;
    }
    // The centre of the item of a shown menu that carries the command or opens a submenu that does.
    static QPoint ItemFor(QMenu* menu, unsigned command)
    {
        for (QAction* action : menu->actions()) {
            bool holds = action->data().toUInt() == command;
            if (QMenu* sub = action->menu())
                for (QAction* inner : sub->actions())
                    holds = holds || inner->data().toUInt() == command;
            if (holds)
                return menu->mapToGlobal(menu->actionGeometry(action).center());
        }
        return QPoint(-1, -1);
    }
    static QToolButton* RangeButton(QWidget* dialog)
    {
        for (QToolButton* button : dialog->findChildren<QToolButton*>())
            if (button->text() == LangText(34408))
                return button;
        return nullptr;
    }
    // Opens the watermark dialog from the thumbnail menu and its page-range popup, by pointer;
    // each step runs from a timer, as the menus and the dialog hold event loops of their own.
    static void ExpectRangePopupUnderItsButton(COrvEdt_NavPageThumbnView* thumbs, int round)
    {
        QPoint buttonOnServer(-1, -1), popupOnServer(-1, -1);
        QRect popupByQt, dialogOnServer;
        int step = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            auto* dialog = qobject_cast<CDesignDialogBase*>(QApplication::activeModalWidget());
            if (step == 0 && menu && menu->isVisible()) {
                step = 1;  // the watermark submenu
                ClickAt(ItemFor(menu, cmd::kWatermarkAdd));
            } else if (step == 1 && menu && menu->isVisible() && menu->actions().size() <= 3) {
                step = 2;  // its Add item
                ClickAt(ItemFor(menu, cmd::kWatermarkAdd));
            } else if (step == 2 && dialog && dialog->isVisible() && dialog->windowHandle()->isExposed()) {
                QToolButton* range = RangeButton(dialog);
                const QPoint dialogAt = ServerPosition(dialog);
                if (!range || dialogAt.x() < 0)
                    return;
                dialogOnServer = QRect(dialogAt, dialog->size());
                buttonOnServer = dialogAt + range->mapTo(dialog, QPoint(0, 0));
                step = 3;
                ClickAt(buttonOnServer + QPoint(range->width() / 2, range->height() / 2));
            } else if (step == 3) {
                auto* popup = qobject_cast<CPagerangeDlg*>(QApplication::activePopupWidget());
                if (!popup || !popup->isVisible())
                    return;
                popupByQt = popup->geometry();
                popupOnServer = ServerPosition(popup);
                step = 4;
                popup->reject();
            } else if (step == 4 && dialog) {
                step = 5;
                dialog->reject();
            }
        });
        driver.start(50);
        ClickAt(thumbs->mapToGlobal(thumbs->PageRectOf(0).center()), 3);
        const bool finished =
            PumpUntil([&] { return step == 5 && !QApplication::activeModalWidget(); }, kPopupPatienceMs);
        driver.stop();
        ASSERT_TRUE(finished) << "round " << round << " stopped at step " << step;
        EXPECT_EQ(popupOnServer, popupByQt.topLeft()) << "round " << round << ": the popup is where the program put it";
        // Under the button, or above it where the screen ends below; its left edge at the button's,
        // but moved left as far as it takes to stay within the dialog.
        const int within = std::max(dialogOnServer.left(),
                                    std::min(buttonOnServer.x(), dialogOnServer.right() + 1 - popupByQt.width()));
        EXPECT_EQ(popupOnServer.x(), within) << "round " << round;
        EXPECT_TRUE(popupOnServer.x() <= buttonOnServer.x() &&
                    popupOnServer.x() + popupByQt.width() <= dialogOnServer.right() + 1)
            << "round " << round;
        EXPECT_TRUE(popupOnServer.y() > buttonOnServer.y() ||
                    popupOnServer.y() + popupByQt.height() < buttonOnServer.y())
            << "round " << round << ": popup at " << popupOnServer.y() << ", button at " << buttonOnServer.y();
    }
};

TEST_F(DesignPopupOnScreenTest, TheRangePopupOfADialogFromTheThumbnailMenuOpensUnderItsButton)
{
    if (orvend::test::HandedToAScreen())
        return;
    const QString path = ScratchPath(QStringLiteral("pages.pdf"));
    ASSERT_TRUE(WriteTextPdf(path, {{QStringLiteral("one")}, {QStringLiteral("two")}}));
    OpenWithKeys(path);
    Frame()->showNormal();
    Frame()->setGeometry(150, 60, 1200, 860);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame(), kPopupPatienceMs));
    COrvEdt_NavPageThumbnView* thumbs = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (auto* view : Frame()->findChildren<COrvEdt_NavPageThumbnView*>())
                if (view->isVisible() && !view->PageRectOf(0).isEmpty())
                    thumbs = view;
            return thumbs != nullptr;
        },
        kPopupPatienceMs))
        << "no thumbnail shown";

    // Where Qt places a new frameless window depends on how its first events race the window
    // manager's framing: three rounds.
    for (int round = 0; round < 3; ++round)
        ExpectRangePopupUnderItsButton(thumbs, round);
}

}  // namespace
