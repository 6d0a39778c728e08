// A tab behind another holds none of its drawn pixels, and shows its page again when brought back.
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>

#include "common/MainFrameTestSupport.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewReadAhead.h"
#include "engine/ViewerImpl.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TitleBar.h"

using namespace mainframe_test;
using orvend::engine::ViewerImpl;

namespace {

class HiddenTabTest : public CRunningProgram {
protected:
    bool WaitUntilDrawn(COrvEdt_PDFView* view)
    {
        QDeadlineTimer deadline(20000);
        ProcessEvents();
        while (view->ReadAhead().IsRenderTimerRunning() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ProcessEvents();
        return !view->ReadAhead().IsRenderTimerRunning();
    }
    // Dark pixels (the text's) among what the view shows on screen.
    static int DarkPixels(COrvEdt_PDFView* view)
    {
        const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                dark += qGray(shown.pixel(x, y)) < 96 ? 1 : 0;
        }
        return dark;
    }
};

TEST_F(HiddenTabTest, AHiddenTabHoldsNoPiecesAndShowsItsPageWhenBroughtBack)
{
    const QString first = ScratchPath(QStringLiteral("first.pdf"));
    const QString second = ScratchPath(QStringLiteral("second.pdf"));
    const QStringList lines{QStringLiteral("MMMMMMMM WWWWWWWW MMMMMMMM"), QStringLiteral("HHHHHHHH BBBBBBBB")};
    ASSERT_TRUE(WriteTextPdf(first, {lines, lines}));
    ASSERT_TRUE(WriteTextPdf(second, {lines}));

    OpenWithKeys(first);
    COrvEdt_PDFView* firstView = ActivePageView();
    ASSERT_NE(firstView, nullptr);
    ASSERT_TRUE(WaitUntilDrawn(firstView));
    ViewerImpl* firstViewer = ViewerImpl::From(firstView->GetViewer());
    ASSERT_GT(firstViewer->CachedBytes(), 0u) << "the shown page is drawn";
    const int darkBefore = DarkPixels(firstView);
    ASSERT_GT(darkBefore, 0) << "its text is on screen";

    OpenWithKeys(second);
    ASSERT_EQ(TabCount(), 2);
    ASSERT_NE(ActivePageView(), firstView);
    ASSERT_TRUE(WaitUntilDrawn(ActivePageView()));
    EXPECT_FALSE(firstView->isVisible());
    EXPECT_TRUE(firstViewer->IsHidden());
    EXPECT_EQ(firstViewer->CachedBytes(), 0u) << "no rendered pieces behind the other tab";
    EXPECT_EQ(firstViewer->CachedContents(), 0u) << "no recorded page content";
    EXPECT_EQ(firstViewer->GetRenderedBitmap(0), nullptr) << "no back buffer";
    EXPECT_FALSE(firstViewer->HasDrawingThreads());
    EXPECT_FALSE(firstViewer->HasRecorder());
    EXPECT_FALSE(firstView->ReadAhead().IsRenderTimerRunning()) << "nothing is drawn out of sight";

    // Back to the first tab, with a click on it.
    CDocTabItem* tab = Frame()->GetTabBar()->GetTab(0);
    ASSERT_NE(tab, nullptr);
    Frame()->GetTitleBar()->update();
    ProcessEvents(30);
    Click(Frame()->GetTitleBar(), tab->rect.center());
    ASSERT_EQ(ActivePageView(), firstView);
    ASSERT_TRUE(WaitUntilDrawn(firstView));
    EXPECT_FALSE(firstViewer->IsHidden());
    EXPECT_GT(firstViewer->CachedBytes(), 0u);
    EXPECT_EQ(DarkPixels(firstView), darkBefore) << "the same page, drawn again";
    EXPECT_TRUE(ViewerImpl::From(ActivePageView()->GetViewer())->IsViewComplete());
}

}  // namespace
