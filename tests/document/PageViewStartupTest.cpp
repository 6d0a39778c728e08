// The page view's first page: nothing is laid out, composed or drawn for a size the window is
// never shown at, and the ground is painted around the pages only.
#include "PageViewTestSupport.h"
#include "common/WaitFor.h"

#include "app/Host.h"
#include "services/ViewHistoryList.h"
#include "common/EventPump.h"
#include "common/TestEnvironment.h"
#include "contracts/CommandIds.h"
#include "contracts/IPage.h"
#include "document/view/MainToolPaneWnd.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "document/view/PageViewReadAhead.h"
#include "document/view/PageViewLayout.h"
#include "document/view/ReadingPosition.h"
#include "document/view/PageViewerHost.h"
#include "document/view/ZoomLadder.h"
#include "engine/EngineRef.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_Viewer.h"
#include "engine/PDSDK.h"
#include "engine/ViewerImpl.h"

#include <QApplication>
#include <QScrollBar>
#include <QWidget>

#include "uikit/UiButton.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pageview_test;

namespace {

class PageViewStartupTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = QString::fromStdString(orvend::test::MakeScratchDir("pageview-startup"));
        m_path = m_dir + "/book.pdf";
        ASSERT_TRUE(WriteSquaresPdf(m_path, 10));
    }

    COrvEdt_PDFView* MakeView(QWidget* window, CTestDocument* document)
    {
        auto* view = new COrvEdt_PDFView(window);
        view->SetHost(&m_host);
        view->Layout().SetViewHistory(&m_history);
        view->SetDocument(document);
        return view;
    }

    // A view over the whole of a 900 × 700 window not shown yet, its document's view made.
    COrvEdt_PDFView* MakeViewFilling(QWidget* window, CTestDocument* document)
    {
        window->resize(900, 700);
        COrvEdt_PDFView* view = MakeView(window, document);
        view->setGeometry(0, 0, 900, 700);
        view->OnInitialUpdate();
        return view;
    }

    // Pumps events until the view is bound and has nothing left to draw.
    static void WaitUntilDrawn(COrvEdt_PDFView* view)
    {
        ASSERT_TRUE(orvend::test::WaitFor(
            [view] { return view->ReadAhead().IsClientSizeBound() && !view->ReadAhead().IsRenderTimerRunning(); }, "the view bound and drawn"));
    }

    QString m_dir;
    QString m_path;
    CHost m_host;
    CViewHistoryList m_history;
};

TEST_F(PageViewStartupTest, NothingIsComposedOrDrawnBeforeTheWindowIsOnScreenAtItsSize)
{
    CTestDocument document(m_path);
    ASSERT_TRUE(document.IsLoaded());
    QWidget window;
    window.resize(320, 240);
    COrvEdt_PDFView* view = MakeView(&window, &document);
    view->setGeometry(0, 0, 320, 240);
    std::vector<QSize> composed;
    std::vector<int> pieceWidths;
    view->ReadAhead().SetComposeObserver([&](QSize size) { composed.push_back(size); });
    // The document is bound while the window is still hidden, as at start-up.
    view->OnInitialUpdate();
    ASSERT_NE(view->GetViewer(), nullptr);
    orvend::engine::ViewerImpl::From(view->GetViewer())->SetTileObserver([&](const orvend::engine::TileKey& key) {
        pieceWidths.push_back(key.pageWidth);
    });
    QApplication::processEvents();
    // The window takes another size before it is shown (the frame lays itself out, or is
    // maximised): nothing may have been made for the first one.
    window.resize(900, 700);
    view->setGeometry(0, 0, 900, 700);
    QApplication::processEvents();
    EXPECT_FALSE(view->ReadAhead().IsClientSizeBound());
    EXPECT_TRUE(composed.empty());
    EXPECT_FALSE(view->ReadAhead().IsRenderTimerRunning());

    window.show();
    WaitUntilDrawn(view);
    ASSERT_TRUE(view->ReadAhead().IsClientSizeBound());
    // The frame is composed by the paint, which on a busy machine comes after the drawing ends.
    ASSERT_TRUE(orvend::test::WaitFor([&composed] { return !composed.empty(); }, "the first frame composed"));
    for (const QSize& size : composed)
        EXPECT_EQ(size, view->viewport()->size());
    PixelRect first;
    ASSERT_EQ(view->GetViewer()->GetPageRect(&first, 0, 0), PD_OK);
    ASSERT_FALSE(pieceWidths.empty());
    for (int width : pieceWidths)
        EXPECT_EQ(width, first.right - first.left);
    EXPECT_EQ(view->GetViewer()->GetZoomMode(), kZoomFitPage);
}

// What the view's first paint shows: its size, its scroll bars and its page bar then.
class FirstPaintRecorder : public QObject {
public:
    explicit FirstPaintRecorder(COrvEdt_PDFView* view) : m_view(view) { view->viewport()->installEventFilter(this); }

    bool painted = false;
    QSize size;
    bool horizontalBarShown = false;
    bool pageBarShown = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            size = m_view->viewport()->size();
            horizontalBarShown = m_view->horizontalScrollBar()->isVisible();
            const auto* bar = m_view->viewport()->findChild<CMainToolPaneWnd*>();
            pageBarShown = bar && bar->isVisible();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    COrvEdt_PDFView* m_view;
};

TEST_F(PageViewStartupTest, TheFirstPaintIsAtTheViewsLastSizeWithItsPageBar)
{
    CTestDocument document(m_path);
    // Reopened where it was read, at a zoom the view is opened with before it knows its size:
    // its scroll bars are set for a width it does not have yet.
    CReadingPosition(m_history).Store(document.GetPathName(), ReadingPlace{0, 0.0f, 0.0f, 1.0f, PD_LAYOUT_CONTINUOUS, 1});
    QWidget window;
    COrvEdt_PDFView* view = MakeViewFilling(&window, &document);
    FirstPaintRecorder first(view);

    window.show();
    // Bound in the show: the scroll bars already fit the document (the page fits the width, so
    // there is no horizontal bar) and no layout is left for the event loop.
    ASSERT_TRUE(view->ReadAhead().IsClientSizeBound());
    EXPECT_FALSE(view->horizontalScrollBar()->isVisibleTo(view));
    const QSize bound = view->viewport()->size();
    WaitUntilDrawn(view);
    EXPECT_EQ(view->viewport()->size(), bound);
    // The paint follows the drawing: on a busy machine the viewport's update can come later.
    ASSERT_TRUE(PumpUntil([&first] { return first.painted; }, 30000));
    EXPECT_EQ(first.size, bound);
    EXPECT_FALSE(first.horizontalBarShown);
    // The page bar floats over the page: it is on the first paint, not added by a later one.
    EXPECT_TRUE(first.pageBarShown);
}

TEST_F(PageViewStartupTest, ThePageBarIsOnTheFirstPaintWhenTheExposeComesFirst)
{
    CTestDocument document(m_path);
    QWidget window;
    COrvEdt_PDFView* view = MakeViewFilling(&window, &document);
    FirstPaintRecorder first(view);

    window.show();
    // The bar is left out of the show (the window is asked to map sooner) and is made from the
    // event loop; here the window's expose comes before that turn of the loop.
    EXPECT_EQ(view->viewport()->findChild<CMainToolPaneWnd*>(), nullptr);
    QCoreApplication::removePostedEvents(view, QEvent::MetaCall);
    WaitUntilDrawn(view);
    // The paint follows the drawing: on a busy machine the viewport's update can come later.
    ASSERT_TRUE(PumpUntil([&first] { return first.painted; }, 30000));
    EXPECT_TRUE(first.pageBarShown);
}

TEST_F(PageViewStartupTest, AViewShownAfterItsWindowIsOnScreenIsLaidOutAtOnce)
{
    CTestDocument document(m_path);
    QWidget window;
    window.resize(800, 600);
    window.show();
    QApplication::processEvents();
    COrvEdt_PDFView* view = MakeView(&window, &document);
    view->setGeometry(0, 0, 800, 600);
    view->OnInitialUpdate();
    // Hidden inside a shown window (a tab not shown yet): still unbound.
    EXPECT_FALSE(view->ReadAhead().IsClientSizeBound());
    view->show();
    EXPECT_TRUE(view->ReadAhead().IsClientSizeBound());
    // The page bar shows the bound view's state in its first paint, not after its idle update.
    CMainToolPaneWnd* bar = view->GetPageBar();
    EXPECT_TRUE(bar->Element(cmd::kPreviousPage)->IsDisabled());
    EXPECT_FALSE(bar->Element(cmd::kNextPage)->IsDisabled());
    EXPECT_FALSE(bar->Element(cmd::kZoomOut)->IsDisabled());
    EXPECT_FALSE(bar->Element(cmd::kZoomIn)->IsDisabled());
    EXPECT_EQ(bar->ZoomText(), QStringLiteral("%1%").arg(static_cast<int>(view->PageView().GetZoom() * 100)));
    view->ExecuteCommand(cmd::kZoomFitPage);  // the whole page, its square included
    WaitUntilDrawn(view);
    const QImage shot = view->viewport()->grab().toImage();
    IPage* page = view->GetPage(0);
    QPoint inSquare;
    page->PageToDevicePoint(PointF{100, 100}, &inSquare);
    EXPECT_EQ(shot.pixel(inSquare) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(PageViewStartupTest, GroundIsPaintedAroundThePagesInViewAndNeverOverThem)
{
    CTestDocument document(m_path);
    QWidget window;
    window.resize(800, 600);
    COrvEdt_PDFView* view = MakeView(&window, &document);
    view->setGeometry(0, 0, 800, 600);
    window.show();
    QApplication::processEvents();
    view->OnInitialUpdate();
    // Fit page at two pages side by side: ground around, between and below the pages.
    view->ExecuteCommand(cmd::kZoomFitPage);
    view->SetPageLayout(PD_LAYOUT_CONTINUOUS_FACING, 1);
    view->PageView().ScrollBy(nullptr, 0, 200, 0);
    WaitUntilDrawn(view);
    ASSERT_GE(view->GetVisiblePageCount(), 3);

    const QSize size = view->viewport()->size();
    EngineRef<IPD_DIBitmap> buffer(PDSDK_NewDIBitmap(PD_BITMAP_RGB32, size.width(), size.height()));
    ASSERT_TRUE(buffer);
    buffer->Clear(0x123456);
    CPageViewerHost host(view);
    host.FillBackground(buffer.get());

    QRegion pages;
    for (int i = 0; i < view->GetVisiblePageCount(); ++i) {
        PixelRect r;
        ASSERT_EQ(view->GetViewer()->GetPageRect(&r, static_cast<int>(view->GetVisiblePage(i)), 0), PD_OK);
        pages += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    const QImage image(buffer->GetBuffer(), size.width(), size.height(), buffer->GetStride(),
                       QImage::Format_ARGB32_Premultiplied);
    long onPages = 0, ground = 0, wrong = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            if (pages.contains(QPoint(x, y)))
                pixel == 0x123456u ? ++onPages : ++wrong;
            else
                pixel == CPageViewerHost::kGroundColour ? ++ground : ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(onPages, 0);
    EXPECT_GT(ground, 0);
}

}  // namespace
