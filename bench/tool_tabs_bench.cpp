// Choosing a tab of the tool pane as the user does, in the real main window (offscreen): a file
// opened through the file menu, then a click on each tab in turn, twice. A tab's buttons render
// their pictures when it is chosen (the tab left lets them go), so each click is timed from the
// press to the end of the pane's repaint: the first round renders through the engine (the test
// home's picture store starts empty), the second reads what the first stored.
//
//   build/tests/orvend-tool-tabs-bench [--gtest_repeat=N]
//
// Run under `taskset -c 0,1` for a two-core machine. A benchmark: it prints figures and fails
// only when it cannot drive the window.
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "contracts/CommandIds.h"
#include "mainframe/MainFrame.h"
#include "mainframe/OrvEdt_ToolPane.h"
#include "mainframe/ToolPaneTables.h"
#include "common/MainFrameTestSupport.h"
#include "uikit/UiTabElement.h"

using namespace mainframe_test;

namespace {

class ToolTabsBench : public CRunningProgram {};

TEST_F(ToolTabsBench, ChoosingEachTab)
{
    const QString path = ScratchPath(QStringLiteral("tabs.pdf"));
    ASSERT_TRUE(WriteTextPdf(path, {{QStringLiteral("one page")}}));
    OpenWithKeys(path);
    COrvEdt_ToolPane* pane = Frame()->GetToolPane();
    QDeadlineTimer deadline(20000);
    while (!pane->SubPanesFilled() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(pane->SubPanesFilled());
    ProcessEvents();

    std::vector<unsigned> tabs;
    for (const CCommandRow& row : toolpane::kTabRows)
        if (pane->FindTab(row.command) && pane->FindTab(row.command)->GetSubPane() && row.command != cmd::kTabEdit)
            tabs.push_back(row.command);
    tabs.push_back(cmd::kTabEdit);
    for (const char* round : {"first", "again"}) {
        std::vector<double> times;
        for (unsigned tab : tabs) {
            const QPoint at = pane->FindTab(tab)->GetRect().center();
            QElapsedTimer clock;
            clock.start();
            QTest::mouseClick(pane, Qt::LeftButton, Qt::NoModifier, at);
            pane->repaint();
            times.push_back(clock.nsecsElapsed() / 1e6);
            ASSERT_EQ(pane->GetSelectedTab(), pane->FindTab(tab));
            ProcessEvents();
        }
        std::printf("%s showing, ms per tab:", round);
        for (double t : times)
            std::printf(" %.2f", t);
        std::printf("  (max %.2f)\n", *std::max_element(times.begin(), times.end()));
    }
}

}  // namespace
