// The page view's read-ahead: once everything in view is shown and the view stands still for a
// moment, the screens above and below are drawn, so that the next Page Down finds its pieces;
// while the view keeps moving (wheel notches, scroll-bar steps), no read-ahead is started.
#include "PageViewTestSupport.h"

#include "app/Host.h"
#include "common/TestEnvironment.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/IPD_Viewer.h"
#include "engine/ViewerImpl.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

#include "services/ViewHistoryList.h"

using namespace pageview_test;
using orvend::engine::ViewerImpl;

namespace {

class PageViewReadAheadTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = QString::fromStdString(orvend::test::MakeScratchDir("pageview-readahead"));
        m_path = m_dir + "/book.pdf";
        ASSERT_TRUE(WriteSquaresPdf(m_path, 12));
    }

    // A view of the document in an 800 × 600 window, its first screen drawn.
    std::unique_ptr<COrvEdt_PDFView> OpenView(CTestDocument* document)
    {
        auto view = std::make_unique<COrvEdt_PDFView>();
        view->SetHost(&m_host);
        view->SetViewHistory(&m_history);
        view->SetDocument(document);
        view->resize(800, 600);
        view->show();
        QApplication::processEvents();
        view->OnInitialUpdate();
        EXPECT_TRUE(WaitForRendering(view.get()));
        return view;
    }

    static ViewerImpl* Impl(COrvEdt_PDFView* view) { return ViewerImpl::From(view->GetViewer()); }

    // Pumps events until no read-ahead is due and the workers are idle.
    static bool WaitForReadAhead(COrvEdt_PDFView* view)
    {
        QDeadlineTimer deadline(5000);
        while ((view->ReadAheadDueIn() >= 0 || Impl(view)->OutstandingJobs() > 0 || view->IsRenderTimerRunning()) &&
               !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
        return view->ReadAheadDueIn() < 0 && Impl(view)->OutstandingJobs() == 0;
    }

    QString m_dir;
    QString m_path;
    CHost m_host;
    CViewHistoryList m_history;
};

TEST_F(PageViewReadAheadTest, OnceTheViewIsCompleteTheNextScreenIsDrawnAheadWithoutWaitingForLongStillness)
{
    CTestDocument document(m_path);
    ASSERT_TRUE(document.IsLoaded());
    auto view = OpenView(&document);
    SendKey(view.get(), Qt::Key_PageDown);
    ASSERT_TRUE(WaitForRendering(view.get()));
    // The view is complete: the read-ahead is due after the short stillness, not the long one
    // (a coarse timer may round its time up by a few milliseconds).
    const int dueIn = view->ReadAheadDueIn();
    EXPECT_GE(dueIn, 0) << "a read-ahead is due";
    EXPECT_LE(dueIn, COrvEdt_PDFView::kReadAheadMs + 5);
    ASSERT_TRUE(WaitForReadAhead(view.get()));

    // The next Page Down shows its screen from the pieces drawn ahead (the rest of the pages in
    // view and the page below): whole in its first paint, nothing handed to the workers for it.
    SendKey(view.get(), Qt::Key_PageDown);
    EXPECT_TRUE(Impl(view.get())->IsViewComplete()) << "the new screen was whole at once";
    EXPECT_EQ(Impl(view.get())->OutstandingJobs(), 0);
    ASSERT_TRUE(WaitForRendering(view.get()));
}

// Steps that follow one another before the view is complete put the read-ahead off to the long
// stillness each time; the short one counts only from a complete view.
TEST_F(PageViewReadAheadTest, StepsOfAMovingViewStartNoReadAhead)
{
    CTestDocument document(m_path);
    ASSERT_TRUE(document.IsLoaded());
    auto view = OpenView(&document);
    QScrollBar* bar = view->verticalScrollBar();
    const int step = bar->maximum() / 8;
    ASSERT_GT(step, 0);
    for (int i = 1; i <= 4; ++i) {
        bar->setValue(i * step);  // as a drag of the scroll bar moves it
        const int dueIn = view->ReadAheadDueIn();
        EXPECT_GT(dueIn, COrvEdt_PDFView::kReadAheadMs) << "step " << i;
    }
    // Wheel notches over pieces drawn already complete the view at once; the read-ahead due then
    // is put off again by the next notch.
    ASSERT_TRUE(WaitForRendering(view.get()));
    ASSERT_TRUE(WaitForReadAhead(view.get()));
    SendWheel(view.get(), QPoint(400, 300), -120);
    ASSERT_TRUE(WaitForRendering(view.get()));
    EXPECT_LE(view->ReadAheadDueIn(), COrvEdt_PDFView::kReadAheadMs + 5);
    SendWheel(view.get(), QPoint(400, 300), -120);
    EXPECT_GT(view->ReadAheadDueIn(), COrvEdt_PDFView::kReadAheadMs) << "the notch put the read-ahead off";
}

}  // namespace
