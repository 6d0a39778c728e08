// The annotation tools' property panes on an X11 desktop without a compositing manager. These
// tests need a real X server: ctest runs them through tests/scripts/run-under-xvfb.sh (Xvfb and
// openbox, nothing that composes); on any other platform they skip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "AnnotTestSupport.h"
#include "annotations/panes/AnnotPanes.h"
#include "annotations/panes/AnnotPropertyPane.h"
#include "contracts/CommandIds.h"
#include "mainframe/MainFrame.h"
#include "mainframe/OrvEdt_ToolPane.h"
#include "uikit/UiButton.h"
#include "uikit/UiTabElement.h"

using namespace annot_test;

namespace {

// Tabs and buttons are addressed by their rectangles within the tool pane, so the click goes to
// the pane itself at the rectangle's centre. Pending events are then processed, so the effects can
// be checked at once.
void ClickOnToolPane(CAnnotTab& tab, const QRect& place)
{
    COrvEdt_ToolPane* toolPane = tab.MainWindow()->GetToolPane();
    QTest::mouseClick(toolPane, Qt::LeftButton, Qt::NoModifier, place.center());
    QApplication::processEvents();
}

TEST(X11Desktop, AToolsPropertyPaneWithoutACompositorIsOpaqueToItsCorners)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (tests/scripts/run-under-xvfb.sh)";
    const QString path = ScratchPath(QStringLiteral("pane-x11.pdf"));
    QFile::remove(path);
    ASSERT_TRUE(WriteTextPdf(path, {{{72, 700, QStringLiteral("A line to mark")}}}));
    CAnnotTab tab(path);
    ASSERT_TRUE(tab.IsOpen());
    tab.MainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.MainWindow()));
    COrvEdt_ToolPane* toolPane = tab.MainWindow()->GetToolPane();
    ClickOnToolPane(tab, toolPane->FindTab(cmd::kTabComment)->GetRect());
    // Called directly instead of waiting for the event loop to become idle, so the buttons are up
    // to date before one is looked up.
    toolPane->OnIdleUpdateCmdUI();
    CUiButton* highlight = toolPane->FindElement(cmd::kToolHighlight);
    ASSERT_NE(highlight, nullptr);
    ClickOnToolPane(tab, highlight->GetRect());

    // The pane is looked up by the current tool, so the click on the highlight button must already
    // have switched tools.
    CAnnotPropertyPane* pane = Panes()->ToolPane(Host()->GetCurrentTool());
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isWindow());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane));
    EXPECT_FALSE(pane->IsTranslucent());
    // The pane is painted now and the requests are flushed to the X server; otherwise the grab
    // could catch the screen before the pane is drawn.
    pane->repaint();
    QGuiApplication::sync();

    const QRect frame = pane->geometry();
    // Window id 0 means the whole screen, cut to the pane's place: the picture shows what the
    // server displays, including anything that shines through at the corners.
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    ASSERT_FALSE(shot.isNull());
    const QColor frameGrey(0xB4, 0xB4, 0xB4);
    for (const QPoint corner : {QPoint(0, 0), QPoint(frame.width() - 1, 0), QPoint(0, frame.height() - 1),
                                QPoint(frame.width() - 1, frame.height() - 1)})
        EXPECT_EQ(shot.pixelColor(corner).name().toStdString(), frameGrey.name().toStdString())
            << corner.x() << "," << corner.y();
    EXPECT_EQ(shot.pixelColor(3, 3).name().toStdString(), QColor(Qt::white).name().toStdString())
        << "the card reaches into the corner";
    QTest::keyClick(pane, Qt::Key_Escape);
    // The host is shared with other tests, so the tool is put back.
    Host()->SetCurrentTool("Hand", 1);
}

}  // namespace
