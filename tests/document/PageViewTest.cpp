// The page view over the real engine viewer, in an offscreen window, driven by real events.
#include "PageViewTestSupport.h"
#include "contracts/CommandIds.h"

#include "app/Host.h"
#include "services/ViewHistoryList.h"
#include "common/HostileFixtures.h"
#include "common/PdfBuilder.h"
#include "common/TestEnvironment.h"
#include "common/WaitFor.h"
#include "contracts/IPage.h"
#include "document/view/MainToolPaneWnd.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "document/view/PageViewReadAhead.h"
#include "document/view/PageViewerHost.h"
#include "document/view/PageViewPages.h"
#include "document/view/PageViewLayout.h"
#include "document/view/OverBoundMark.h"
#include "document/view/ZoomLadder.h"
#include "engine/DocumentImpl.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Viewer.h"
#include "engine/ViewerImpl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <cstring>

using namespace pageview_test;

namespace {

// A click on an element of the page bar, as the mouse gives it.
void ClickPageBarElement(CMainToolPaneWnd* bar, unsigned command)
{
    const QPointF at = bar->ElementRect(command).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
}

}  // namespace

namespace {

// A tool that records what reaches it and takes nothing.
class CRecordingTool : public ITool {
public:
    void SetHost(IHost*) override {}
    const char* GetName() override { return "Hand"; }
    int Activate(int) override { return 1; }
    void Deactivate(ITool*) override {}
    int OnLButtonDown(IPage*, unsigned, QPoint*) override
    {
        ++presses;
        return 0;
    }
    int OnLButtonUp(IPage*, unsigned, QPoint*) override { return 0; }
    int OnLButtonDblClk(IPage*, unsigned, QPoint*) override
    {
        ++doubleClicks;
        return 0;
    }
    int OnMouseMove(IPage*, unsigned, QPoint*) override { return 0; }
    int OnRButtonDown(IPage*, unsigned, QPoint*) override { return 0; }
    int OnRButtonUp(IPage*, unsigned, QPoint*) override { return rightUpAnswer; }
    int OnMouseWheel(IPage*, unsigned, short, QPoint*) override { return 0; }
    int DrawOverlay(IPage*, QPainter*) override { return 0; }
    int presses = 0;
    int doubleClicks = 0;
    int rightUpAnswer = 0;
};

class PageViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = QString::fromStdString(orvend::test::MakeScratchDir("pageview"));
        m_path = m_dir + "/book.pdf";
        ASSERT_TRUE(WriteSquaresPdf(m_path, 10));
        m_host.AddTool(&m_tool);
        m_host.SetCurrentTool("Hand", 1);
    }

    // A view of the document in an 800 × 600 window, bound and positioned.
    std::unique_ptr<COrvEdt_PDFView> OpenView(CTestDocument* document)
    {
        auto view = std::make_unique<COrvEdt_PDFView>();
        view->SetHost(&m_host);
        view->Layout().SetViewHistory(&m_history);
        view->SetDocument(document);
        view->resize(800, 600);
        view->show();
        QApplication::processEvents();
        view->OnInitialUpdate();
        WaitForRendering(view.get());
        return view;
    }

    int LayoutMode(COrvEdt_PDFView* view, int* flag = nullptr)
    {
        int mode = 0, f = 0;
        view->GetViewer()->GetPageLayout(&mode, &f);
        if (flag)
            *flag = f;
        return mode;
    }

    QString m_dir;
    QString m_path;
    CHost m_host;
    CRecordingTool m_tool;
    CViewHistoryList m_history;
};

TEST_F(PageViewTest, NewDocumentOpensWithTheWholeFirstPageInOneColumn)
{
    CTestDocument document(m_path);
    ASSERT_TRUE(document.IsLoaded());
    auto view = OpenView(&document);
    ASSERT_NE(view->GetViewer(), nullptr);
    EXPECT_EQ(view->GetCurrentPageIndex(), 0);
    EXPECT_EQ(view->GetViewer()->GetZoomMode(), kZoomFitPage);
    EXPECT_EQ(LayoutMode(view.get()), PD_LAYOUT_CONTINUOUS);
    EXPECT_EQ(view->GetPageBar()->PageText(), QStringLiteral("1 / 10"));
    EXPECT_EQ(view->GetPageCount(), 10);
}

// A book of 20,000 pages: the view makes page objects for the pages it shows and the pages asked
// for, never one per page of the document.
TEST_F(PageViewTest, ALongBookMakesOnlyThePageObjectsAskedFor)
{
    constexpr int kPages = 20000;
    const QString path = m_dir + "/long.pdf";
    ASSERT_TRUE(WriteSquaresPdf(path, kPages));
    CTestDocument document(path);
    ASSERT_TRUE(document.IsLoaded());
    ASSERT_EQ(document.GetEngineDocument()->CountPages(), kPages);

    auto view = OpenView(&document);
    // The viewer reads every page's size in the background, and is done.
    EXPECT_TRUE(WaitForRendering(view.get()));
    EXPECT_EQ(view->GetPageCount(), kPages);
    EXPECT_EQ(view->GetPageBar()->PageText(), QStringLiteral("1 / 20000"));
    EXPECT_GE(view->GetVisiblePageCount(), 1);
    EXPECT_LE(view->Pages().CountPageObjects(), 8);

    view->GoToPage(kPages - 1, 0);
    WaitForRendering(view.get());
    EXPECT_EQ(view->GetCurrentPageIndex(), kPages - 1);
    ASSERT_NE(view->GetPage(kPages - 1), nullptr);
    EXPECT_EQ(view->GetPage(kPages), nullptr);
    EXPECT_EQ(view->PageView().GetPageIndex(view->GetPage(kPages - 1)), kPages - 1);
    EXPECT_LE(view->Pages().CountPageObjects(), 16);
}

// A file of a few kilobytes whose tree names one page a million times (1,000 kids naming one node
// of 1,000 kids) holds no more pages than it has objects: the view lays out those and ends there.
TEST_F(PageViewTest, ATreeNamingOnePageAMillionTimesHoldsAsManyPagesAsItsObjects)
{
    const QString path = m_dir + "/million.pdf";
    ASSERT_TRUE(WriteSharedTreePdf(path, 1000, 1000));
    CTestDocument document(path);
    ASSERT_TRUE(document.IsLoaded());
    const int count = document.GetEngineDocument()->CountPages();
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 5);
    auto view = OpenView(&document);
    EXPECT_TRUE(WaitForRendering(view.get()));
    EXPECT_EQ(view->GetPageCount(), count);
    EXPECT_LE(view->Pages().CountPageObjects(), count);
}

// A file whose count promises 40 pages and whose tree holds 3 (the file has room for 40): the
// view opens on the promise, and as the pages are reached the document ends where they end; the
// page bar, the scroll range and the wrappers follow.
TEST_F(PageViewTest, ADocumentThatHoldsFewerPagesThanItsCountEndsWhereTheyEnd)
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 40 >>"};
    for (int i = 0; i < 3; ++i)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    for (int i = 0; i < 40; ++i)
        objects.push_back("<< /Filler " + std::to_string(i) + " >>");
    const QString path = m_dir + "/lying.pdf";
    const std::string bytes = orvend::test::BuildPdf(objects);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();
    CTestDocument document(path);
    ASSERT_TRUE(document.IsLoaded());
    EXPECT_EQ(document.GetEngineDocument()->CountPages(), 40) << "opening reads no page";

    auto view = OpenView(&document);
    EXPECT_TRUE(WaitForRendering(view.get()));
    for (int i = 0; i < 20 && view->GetPageCount() != 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(document.GetEngineDocument()->CountPages(), 3);
    EXPECT_EQ(view->GetPageCount(), 3);
    EXPECT_EQ(view->GetPageBar()->PageText(), QStringLiteral("1 / 3"));
    EXPECT_EQ(view->GetPage(3), nullptr);
    EXPECT_LE(view->Pages().CountPageObjects(), 3);
    // The last page is the end of the scroll range.
    view->GoToPage(2, 0);
    WaitForRendering(view.get());
    EXPECT_EQ(view->GetCurrentPageIndex(), 2);
    ASSERT_NE(view->GetPage(2), nullptr);
}

// A page the engine stops at its work bound (forms drawing forms, 10^9 tiny fills) would show as
// a plain white page; it carries the mark instead: an amber frame round it and the text box in
// its middle.
TEST_F(PageViewTest, APageOverItsWorkBoundIsMarked)
{
    orvend::test::ScopedWorkBounds bounds(300, 256);
    const QString path = m_dir + "/forms-bomb.pdf";
    const std::string bytes = orvend::test::FormsBombPdf();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();
    CTestDocument document(path);
    ASSERT_TRUE(document.IsLoaded());

    auto view = OpenView(&document);
    EXPECT_TRUE(WaitForRendering(view.get()));
    ASSERT_EQ(1, view->GetViewer()->IsPageOverBound(0));
    PixelRect r;
    ASSERT_EQ(PD_OK, view->GetViewer()->GetPageRect(&r, 0, 0));
    const QRect page = QRect(r.left, r.top, r.Width(), r.Height()).intersected(view->viewport()->rect());
    const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int frame = 0, box = 0;
    for (int y = page.top(); y <= page.bottom(); ++y) {
        for (int x = page.left(); x <= page.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            frame += pixel == qRgb(0xC8, 0x82, 0x00);
            box += pixel == qRgb(0xFF, 0xF4, 0xCE);
        }
    }
    EXPECT_GE(frame, 2 * page.height()) << "the frame runs down both sides of the page";
    EXPECT_GE(box, 2000) << "the text box sits in the page's middle";
    EXPECT_FALSE(PageOverBoundText().isEmpty());
}

// A page whose recording runs into its work bound does not hold the window meanwhile: it is
// recorded off the UI thread, so an event posted once the first paint asked for it is handled
// before the page is marked, and the mark comes afterwards.
TEST_F(PageViewTest, EventsAreHandledWhileAPageIsRecorded)
{
    orvend::test::ScopedWorkBounds bounds(3000, 256);
    const QString path = m_dir + "/forms-bomb.pdf";
    const std::string bytes = orvend::test::FormsBombPdf();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();
    CTestDocument document(path);
    ASSERT_TRUE(document.IsLoaded());

    auto view = std::make_unique<COrvEdt_PDFView>();
    view->SetHost(&m_host);
    view->Layout().SetViewHistory(&m_history);
    view->SetDocument(&document);
    view->resize(800, 600);
    view->show();
    QApplication::processEvents();
    view->OnInitialUpdate();
    view->viewport()->repaint();  // the first paint asks for the page's content
    int markWhenHandled = -1;
    QTimer::singleShot(0, view.get(), [&] { markWhenHandled = view->GetViewer()->IsPageOverBound(0); });
    EXPECT_TRUE(WaitForRendering(view.get()));
    EXPECT_EQ(0, markWhenHandled) << "the event waited for the page's recording to end";
    EXPECT_EQ(1, view->GetViewer()->IsPageOverBound(0));
}

// While a page draws for long (one path of 100,000 segments), the render timer steps once a
// frame instead of spinning the UI thread until a piece is finished, and closing the view does
// not wait for the drawing.
TEST_F(PageViewTest, AViewWaitingForAHeavyPageDoesNotSpin)
{
    orvend::test::ScopedWorkBounds bounds(600000, 0);
    const QString path = m_dir + "/long-path.pdf";
    const std::string bytes = orvend::test::LongPathPdf(100000);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();
    CTestDocument document(path);
    ASSERT_TRUE(document.IsLoaded());
    auto view = std::make_unique<COrvEdt_PDFView>();
    view->SetHost(&m_host);
    view->Layout().SetViewHistory(&m_history);
    view->SetDocument(&document);
    view->resize(800, 600);
    view->show();
    QApplication::processEvents();
    view->OnInitialUpdate();
    // Some steps find the pieces still being drawn.
    for (int i = 0; i < 20 && view->ReadAhead().RenderStepInterval() == 0; ++i) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_TRUE(view->ReadAhead().IsRenderTimerRunning()) << "the page is still being drawn";
    EXPECT_EQ(COrvEdt_PDFView::kWaitingStepMs, view->ReadAhead().RenderStepInterval());
    // A render worker that finishes a piece brings the waiting step forward, from its thread.
    std::thread worker([&] { view->ReadAhead().WakeRenderStep(); });
    worker.join();
    QCoreApplication::sendPostedEvents(view.get());
    EXPECT_EQ(0, view->ReadAhead().RenderStepInterval()) << "the next step comes at once";
    view.reset();  // closing stops the pieces being drawn
}

TEST_F(PageViewTest, ZoomBoxFollowsTheFitZoomWhenTheWindowResizes)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    const auto shown = [&] {
        return QStringLiteral("%1%").arg(static_cast<int>(view->GetViewer()->GetZoom() * 100.0));
    };
    EXPECT_EQ(view->GetPageBar()->ZoomText(), shown());
    const float before = view->GetViewer()->GetZoom();
    view->resize(400, 600);
    QApplication::processEvents();
    EXPECT_LT(view->GetViewer()->GetZoom(), before);
    EXPECT_EQ(view->GetPageBar()->ZoomText(), shown());
}

TEST_F(PageViewTest, ZoomCommandsWalkTheLadderAndStopAtItsEnds)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    view->ExecuteCommand(cmd::kZoomActualSize);  // actual size
    EXPECT_EQ(view->GetViewer()->GetZoomMode(), kZoomActualSize);
    EXPECT_FLOAT_EQ(view->PageView().GetZoom(), 1.0f);

    const FitZooms fits = view->Layout().CurrentFitZooms();
    const ZoomStep expected = CZoomLadder::PickStep(CZoomLadder::Build(fits), fits, 1.0, true);
    view->ExecuteCommand(cmd::kZoomIn);  // zoom in
    EXPECT_FLOAT_EQ(view->PageView().GetZoom(), static_cast<float>(expected.zoom));
    EXPECT_EQ(view->GetViewer()->GetZoomMode(), expected.mode);
    EXPECT_EQ(view->GetPageBar()->ZoomText(), QStringLiteral("%1%").arg(int(expected.zoom * 100)));

    view->SetZoomMode(kZoomCustom, 64.0);
    view->OnZoomIn();
    EXPECT_FLOAT_EQ(view->PageView().GetZoom(), 64.0f);
    view->SetZoomMode(kZoomCustom, CZoomLadder::MinLevel());
    view->OnZoomOut();
    EXPECT_FLOAT_EQ(view->PageView().GetZoom(), static_cast<float>(CZoomLadder::MinLevel()));
}

TEST_F(PageViewTest, WheelScrollsOneHundredTwentyPixelsPerNotchDownward)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    const int before = view->GetViewer()->GetScrollY();
    SendWheel(view.get(), QPoint(400, 300), -120);
    EXPECT_EQ(view->GetViewer()->GetScrollY(), before + 120);
    EXPECT_EQ(view->verticalScrollBar()->value(), before + 120);
    SendWheel(view.get(), QPoint(400, 300), 120);
    EXPECT_EQ(view->GetViewer()->GetScrollY(), before);
}

TEST_F(PageViewTest, ScrollBarEndMakesTheLastPageCurrent)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(view->GetCurrentPageIndex(), 9);
    EXPECT_EQ(view->GetPageBar()->PageText(), QStringLiteral("10 / 10"));
}

TEST_F(PageViewTest, CtrlWheelZoomsAroundThePointer)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    view->ExecuteCommand(cmd::kZoomActualSize);
    const QPoint pointer(300, 250);
    IPage* page = view->GetPage(view->GetCurrentPageIndex());
    PointF anchor;
    page->DeviceToPagePoint(pointer, &anchor);
    const float before = view->PageView().GetZoom();
    SendWheel(view.get(), pointer, 120, Qt::ControlModifier);
    EXPECT_GT(view->PageView().GetZoom(), before);
    QPoint after;
    page->PageToDevicePoint(anchor, &after);
    EXPECT_LE(std::abs(after.x() - pointer.x()), 1);
    EXPECT_LE(std::abs(after.y() - pointer.y()), 1);
    // Ctrl + wheel backward takes the custom mode whatever the ladder value is.
    SendWheel(view.get(), pointer, -120, Qt::ControlModifier);
    EXPECT_EQ(view->GetViewer()->GetZoomMode(), kZoomCustom);
}

TEST_F(PageViewTest, ReopeningRestoresPageZoomAndLayout)
{
    {
        CTestDocument document(m_path);
        auto view = OpenView(&document);
        view->SetZoomMode(kZoomCustom, 1.5);
        view->GoToPage(5, 1);
        WaitForRendering(view.get());
        ASSERT_EQ(view->GetVisiblePage(0), 5u);
    }
    ASSERT_NE(m_history.Find(m_path), nullptr);
    EXPECT_EQ(m_history.Find(m_path)->page, 5);
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    EXPECT_EQ(view->GetCurrentPageIndex(), 5);
    EXPECT_FLOAT_EQ(view->PageView().GetZoom(), 1.5f);
    EXPECT_EQ(view->GetVisiblePage(0), 5u);
}

TEST_F(PageViewTest, ReopeningRestoresTheTwoPageLayout)
{
    {
        CTestDocument document(m_path);
        auto view = OpenView(&document);
        ClickPageBarElement(view->GetPageBar(), cmd::kPageBarTwoPages);
        int flag = 0;
        ASSERT_EQ(LayoutMode(view.get(), &flag), PD_LAYOUT_CONTINUOUS_FACING);
        ASSERT_EQ(flag, 2);
    }
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    int flag = 0;
    EXPECT_EQ(LayoutMode(view.get(), &flag), PD_LAYOUT_CONTINUOUS_FACING);
    EXPECT_EQ(flag, 2);
}

TEST_F(PageViewTest, StoredPageBeyondAShrunkFileFallsBackToTheDefaultView)
{
    CViewHistoryItem record;
    record.filePath = m_path;
    record.page = 9;
    record.scale = 2.0f;
    m_history.Add(record);
    ASSERT_TRUE(WriteSquaresPdf(m_path, 4));
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    EXPECT_TRUE(view->Layout().IsPositioned());
    EXPECT_EQ(view->GetCurrentPageIndex(), 0);
    EXPECT_EQ(view->GetViewer()->GetZoomMode(), kZoomFitPage);
}

TEST_F(PageViewTest, UnsavedDocumentStoresNoReadingPosition)
{
    {
        CTestDocument document(m_path);
        document.SetPathName(QString());
        auto view = OpenView(&document);
    }
    EXPECT_EQ(m_history.Count(), 0);
}

TEST_F(PageViewTest, PaintShowsThePageContentOverTheGreyGround)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    view->ExecuteCommand(cmd::kZoomFitPage);  // fit page: grey ground on both sides
    ASSERT_TRUE(WaitForRendering(view.get()));
    view->GetPageBar()->hide();
    const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    IPage* page = view->GetPage(0);
    QPoint inSquare, onWhite;
    page->PageToDevicePoint(PointF{100, 100}, &inSquare);
    page->PageToDevicePoint(PointF{300, 400}, &onWhite);
    EXPECT_EQ(shot.pixel(inSquare) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(shot.pixel(onWhite) & 0xFFFFFF, 0xFFFFFFu);
    QRect bounds;
    page->GetRect(&bounds);
    ASSERT_GT(bounds.left(), 2);
    EXPECT_EQ(shot.pixel(bounds.left() - 3, bounds.top() + 10) & 0xFFFFFF, 0xE6E6E6u);

    // The border: its colour over the paper's edge on the left and top, over the ground on the
    // right, and fainter over the ground below.
    PixelRect r;
    ASSERT_EQ(PD_OK, view->GetViewer()->GetPageRect(&r, 0, 0));
    const auto over = [](QRgb below, int alpha) {
        const uint32_t c = CPageViewerHost::kBorderColour;
        const auto mix = [alpha](uint32_t top, int under) { return (int(top) * alpha + under * (255 - alpha)) / 255; };
        return qRgb(mix((c >> 16) & 0xFF, qRed(below)), mix((c >> 8) & 0xFF, qGreen(below)), mix(c & 0xFF, qBlue(below)));
    };
    const int alpha = int(CPageViewerHost::kBorderColour >> 24);
    const QRgb paper = qRgb(255, 255, 255), ground = QRgb(CPageViewerHost::kGroundColour);
    const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
    const struct {
        const char* side;
        QPoint at;
        QRgb expected;
    } sides[] = {{"left", {r.left, midY}, over(paper, alpha)},
                 {"top", {midX, r.top}, over(paper, alpha)},
                 {"right", {r.right, midY}, over(ground, alpha)},
                 {"bottom", {midX, r.bottom}, over(ground, 45)}};
    for (const auto& side : sides) {
        const QRgb pixel = shot.pixel(side.at);
        EXPECT_LE(std::abs(qRed(pixel) - qRed(side.expected)), 1) << side.side;
        EXPECT_LE(std::abs(qGreen(pixel) - qGreen(side.expected)), 1) << side.side;
        EXPECT_LE(std::abs(qBlue(pixel) - qBlue(side.expected)), 1) << side.side;
    }
}

TEST_F(PageViewTest, PressesWithinFiveHundredMillisecondsAreADoubleClick)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    const QPoint onPage(400, 300);
    SendPress(view.get(), onPage, Qt::LeftButton, 10000);
    SendRelease(view.get(), onPage, Qt::LeftButton, 10010);
    SendPress(view.get(), onPage, Qt::LeftButton, 10499);
    EXPECT_EQ(m_tool.presses, 1);
    EXPECT_EQ(m_tool.doubleClicks, 1);
    SendRelease(view.get(), onPage, Qt::LeftButton, 10510);
    SendPress(view.get(), onPage, Qt::LeftButton, 20000);
    SendRelease(view.get(), onPage, Qt::LeftButton, 20010);
    SendPress(view.get(), onPage, Qt::LeftButton, 20500);
    EXPECT_EQ(m_tool.presses, 3);
    EXPECT_EQ(m_tool.doubleClicks, 1);
}

TEST_F(PageViewTest, RightClickShowsTheMenuOnlyOverAPageNobodyTookItOn)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    view->ExecuteCommand(cmd::kZoomActualSize);
    QRect bounds;
    view->GetPage(0)->GetRect(&bounds);
    int menusSeen = 0;
    auto closeMenus = [&] {
        QTimer::singleShot(50, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                ++menusSeen;
                popup->close();
            }
        });
    };
    const QPoint ground(bounds.left() - 5, bounds.top() + 20);
    closeMenus();
    SendPress(view.get(), ground, Qt::RightButton, 1);
    SendRelease(view.get(), ground, Qt::RightButton, 2);
    QApplication::processEvents();
    EXPECT_EQ(menusSeen, 0);

    const QPoint onPage = bounds.center();
    closeMenus();
    SendPress(view.get(), onPage, Qt::RightButton, 3);
    SendRelease(view.get(), onPage, Qt::RightButton, 4);
    EXPECT_EQ(menusSeen, 1);

    m_tool.rightUpAnswer = 1;
    closeMenus();
    SendPress(view.get(), onPage, Qt::RightButton, 5);
    SendRelease(view.get(), onPage, Qt::RightButton, 6);
    QApplication::processEvents();
    EXPECT_EQ(menusSeen, 1);
}

TEST_F(PageViewTest, F11EntersAndEscapeLeavesFullScreen)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    SendKey(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->window()->isFullScreen());
    SendKey(view.get(), Qt::Key_F11);
    EXPECT_TRUE(view->window()->isFullScreen());
    SendKey(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->window()->isFullScreen());
}

TEST_F(PageViewTest, PageMessageGoesOnlyToExistingPages)
{
    CTestDocument document(m_path);
    auto view = OpenView(&document);
    view->OnGoToPageMessage(0);
    view->OnGoToPageMessage(11);
    EXPECT_EQ(view->GetCurrentPageIndex(), 0);
    view->OnGoToPageMessage(10);
    EXPECT_EQ(view->GetCurrentPageIndex(), 9);
    view->ExecuteCommand(cmd::kNextPage);  // next page on the last page stays there
    EXPECT_EQ(view->GetCurrentPageIndex(), 9);
}

}  // namespace

namespace {

// The read-ahead: once everything in view is shown and the view stands still for a moment, the
// screens above and below are drawn, so that the next Page Down finds its pieces; while the view
// keeps moving (wheel notches, scroll-bar steps), no read-ahead is started.
orvend::engine::ViewerImpl* ViewerOf(COrvEdt_PDFView* view)
{
    return orvend::engine::ViewerImpl::From(view->GetViewer());
}

// Pumps events until no read-ahead is due and the workers are idle.
::testing::AssertionResult WaitForReadAhead(COrvEdt_PDFView* view)
{
    return orvend::test::WaitFor(
        [view] {
            return view->ReadAhead().ReadAheadDueIn() < 0 && ViewerOf(view)->OutstandingJobs() == 0 &&
                   ViewerOf(view)->PiecesNotTaken() == 0 && !view->ReadAhead().IsRenderTimerRunning();
        },
        "the read-ahead drawn");
}

// Runs the step and tells how long after its start the read-ahead is due (−1: none is due). The
// time the step took is counted in, so a loaded machine cannot make the long stillness look
// like the short one.
int ReadAheadDueAfter(COrvEdt_PDFView* view, const std::function<void()>& step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    const int dueIn = view->ReadAhead().ReadAheadDueIn();
    return dueIn < 0 ? -1 : dueIn + static_cast<int>(clock.elapsed());
}

// Between the short stillness and the long one: a read-ahead due after this was put off.
constexpr int kPutOffMs = (COrvEdt_PDFView::kReadAheadMs + COrvEdt_PDFView::kDeferredRenderMs) / 2;

}  // namespace

TEST_F(PageViewTest, OnceTheViewIsCompleteTheNextScreenIsDrawnAheadWithoutWaitingForLongStillness)
{
    CTestDocument document(m_path);
    ASSERT_TRUE(document.IsLoaded());
    auto view = OpenView(&document);
    SendKey(view.get(), Qt::Key_PageDown);
    ASSERT_TRUE(WaitForRendering(view.get()));
    // The view is complete: the read-ahead is due after the short stillness, not the long one
    // (a coarse timer may round its time up by a few milliseconds).
    const int dueIn = view->ReadAhead().ReadAheadDueIn();
    EXPECT_GE(dueIn, 0) << "a read-ahead is due";
    EXPECT_LE(dueIn, COrvEdt_PDFView::kReadAheadMs + 5);
    ASSERT_TRUE(WaitForReadAhead(view.get()));

    // The next Page Down shows its screen from the pieces drawn ahead (the rest of the pages in
    // view and the page below): whole in its first paint, nothing handed to the workers for it.
    SendKey(view.get(), Qt::Key_PageDown);
    EXPECT_TRUE(ViewerOf(view.get())->IsViewComplete()) << "the new screen was whole at once";
    EXPECT_EQ(ViewerOf(view.get())->OutstandingJobs(), 0);
    ASSERT_TRUE(WaitForRendering(view.get()));
}

// The read-ahead goes the way the reader pages: paging forward, nothing above the view is kept,
// so the first Page Up draws part of its screen; from then on the read-ahead lies above the view
// and the next Page Up finds its screen drawn.
TEST_F(PageViewTest, TheReadAheadTurnsWhenTheReaderPagesBack)
{
    CTestDocument document(m_path);
    ASSERT_TRUE(document.IsLoaded());
    auto view = OpenView(&document);
    for (int step = 0; step < 3; ++step) {
        SendKey(view.get(), Qt::Key_PageDown);
        ASSERT_TRUE(WaitForRendering(view.get()));
        ASSERT_TRUE(WaitForReadAhead(view.get()));
    }
    EXPECT_EQ(ViewerOf(view.get())->ReadingDirection(), 1);

    SendKey(view.get(), Qt::Key_PageUp);
    EXPECT_EQ(ViewerOf(view.get())->ReadingDirection(), -1);
    EXPECT_FALSE(ViewerOf(view.get())->IsViewComplete()) << "the screen behind the reader was kept";
    ASSERT_TRUE(WaitForRendering(view.get()));
    EXPECT_TRUE(ViewerOf(view.get())->IsViewComplete());
    ASSERT_TRUE(WaitForReadAhead(view.get()));

    SendKey(view.get(), Qt::Key_PageUp);
    EXPECT_TRUE(ViewerOf(view.get())->IsViewComplete()) << "the screen above was not drawn ahead";
    EXPECT_EQ(ViewerOf(view.get())->OutstandingJobs(), 0);
    ASSERT_TRUE(WaitForRendering(view.get()));
}

// A reader who stops paging gets back what only drawing more pages needs (the pages' recorded
// content, MuPDF's store and glyphs) once the view has stood still a while; the pieces drawn stay,
// so the next Page Down still finds its screen drawn ahead.
TEST_F(PageViewTest, AReaderWhoStopsPagingGetsThePagesRecordedContentBack)
{
    CTestDocument document(m_path);
    ASSERT_TRUE(document.IsLoaded());
    auto view = OpenView(&document);
    SendKey(view.get(), Qt::Key_PageDown);
    ASSERT_TRUE(WaitForRendering(view.get()));
    ASSERT_TRUE(WaitForReadAhead(view.get()));
    const size_t pieces = ViewerOf(view.get())->CachedBytes();
    ASSERT_GT(pieces, 0u);
    ASSERT_TRUE(orvend::test::WaitFor(
        [&] { return ViewerOf(view.get())->CachedContents() == 0 && !view->ReadAhead().IsIdleReleaseDue(); },
        "the recorded content let go"));
    EXPECT_EQ(ViewerOf(view.get())->CachedBytes(), pieces);
    EXPECT_TRUE(ViewerOf(view.get())->IsViewComplete());

    SendKey(view.get(), Qt::Key_PageDown);
    EXPECT_TRUE(ViewerOf(view.get())->IsViewComplete()) << "the new screen was whole at once";
    ASSERT_TRUE(WaitForRendering(view.get()));
    ASSERT_TRUE(WaitForReadAhead(view.get()));
    EXPECT_TRUE(ViewerOf(view.get())->IsViewComplete());
}

// Pages painted and left behind let go of their engine pages, and of what those hold, once the view
// is still: painting a page asks nothing of it that keeps it loaded (its annotation list, taken for
// the selection frames, held every page ever painted for the view's life).
TEST_F(PageViewTest, PagesPaintedAndLeftBehindAreLetGoOnceTheViewIsStill)
{
    CTestDocument document(m_path);
    ASSERT_TRUE(document.IsLoaded());
    auto view = OpenView(&document);
    for (int step = 0; step < 8; ++step) {
        SendKey(view.get(), Qt::Key_PageDown);
        ASSERT_TRUE(WaitForRendering(view.get()));
        view->viewport()->repaint();
    }
    ASSERT_GE(view->Layout().GetCurrentPageIndex(), 7);
    ASSERT_TRUE(orvend::test::WaitFor(
        [&] { return ViewerOf(view.get())->CachedContents() == 0 && !view->ReadAhead().IsIdleReleaseDue(); },
        "the view let go of what it held"));
    // The pages in view and two either side of them.
    const size_t kept = static_cast<size_t>(view->GetVisiblePageCount() + 4);
    EXPECT_LE(orvend::engine::DocumentImpl::From(document.GetEngineDocument())->LivePages().size(), kept);
}

// Steps that follow one another before the view is complete put the read-ahead off to the long
// stillness each time; the short one counts only from a complete view.
TEST_F(PageViewTest, StepsOfAMovingViewStartNoReadAhead)
{
    CTestDocument document(m_path);
    ASSERT_TRUE(document.IsLoaded());
    auto view = OpenView(&document);
    QScrollBar* bar = view->verticalScrollBar();
    const int step = bar->maximum() / 8;
    ASSERT_GT(step, 0);
    for (int i = 1; i <= 4; ++i) {
        // As a drag of the scroll bar moves it.
        EXPECT_GT(ReadAheadDueAfter(view.get(), [&] { bar->setValue(i * step); }), kPutOffMs) << "step " << i;
    }
    // Wheel notches over pieces drawn already complete the view at once; the read-ahead due then
    // is put off again by the next notch.
    ASSERT_TRUE(WaitForRendering(view.get()));
    ASSERT_TRUE(WaitForReadAhead(view.get()));
    SendWheel(view.get(), QPoint(400, 300), -120);
    ASSERT_TRUE(WaitForRendering(view.get()));
    EXPECT_LE(view->ReadAhead().ReadAheadDueIn(), COrvEdt_PDFView::kReadAheadMs + 5);
    EXPECT_GT(ReadAheadDueAfter(view.get(), [&] { SendWheel(view.get(), QPoint(400, 300), -120); }), kPutOffMs)
        << "the notch put the read-ahead off";
}

namespace {

// What the window shows of each page in view, against the page's geometry alone: the squares
// page's blue square (50–150 pt from the bottom left), white paper beside it, the grey ground
// left of the page. Returns the number of points checked.
int CheckPagesInView(COrvEdt_PDFView* view, const QImage& shot, const QRect& area, const char* step)
{
    int checked = 0;
    for (int i = 0; i < view->GetVisiblePageCount(); ++i) {
        PixelRect r;
        const int index = static_cast<int>(view->GetVisiblePage(i));
        if (view->GetViewer()->GetPageRect(&r, index, 0) != PD_OK)
            continue;
        const double scale = double(r.Width()) / 612.0;
        const struct {
            QPoint point;
            QRgb colour;
        } cases[] = {
            {QPoint(r.left + int(100 * scale), r.top + int((792 - 100) * scale)), qRgb(0, 0, 0xFF)},
            {QPoint(r.left + int(300 * scale), r.top + int((792 - 100) * scale)), qRgb(0xFF, 0xFF, 0xFF)},
            {QPoint(r.left + int(300 * scale), r.top + int(396 * scale)), qRgb(0xFF, 0xFF, 0xFF)},
            {QPoint(r.left - 4, r.top + int(396 * scale)), qRgb(0xE6, 0xE6, 0xE6)},
        };
        for (const auto& c : cases) {
            if (!area.adjusted(2, 2, -2, -2).contains(c.point))
                continue;
            EXPECT_EQ(shot.pixel(c.point), c.colour) << step << ": page " << index << " at " << c.point.x() << ","
                                                     << c.point.y();
            ++checked;
        }
    }
    return checked;
}

}  // namespace

// The view paints the drawn pieces straight into the window, with no picture of the window kept
// beside the window system's: after opening, a scroll, a zoom and a repaint of part of the
// window, the pages show where they lie, and the viewer holds no back buffer.
TEST_F(PageViewTest, TheWindowShowsThePiecesWithoutABackBuffer)
{
    CTestDocument document(m_path);
    ASSERT_TRUE(document.IsLoaded());
    auto view = OpenView(&document);
    ASSERT_TRUE(WaitForRendering(view.get()));
    IPD_Viewer* viewer = view->GetViewer();
    ASSERT_NE(viewer, nullptr);
    const auto check = [&](const char* step) {
        ASSERT_TRUE(WaitForRendering(view.get())) << step;
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_GE(CheckPagesInView(view.get(), shot, shot.rect(), step), 2) << step;
        EXPECT_EQ(viewer->GetRenderedBitmap(0), nullptr) << step;
    };
    check("opened");
    for (int i = 0; i < 3; ++i)
        SendWheel(view.get(), QPoint(400, 300), -120);
    check("scrolled");
    view->OnZoomFitWidth();
    check("zoomed to the width");
    view->SetZoomMode(ZoomMode::kZoomCustom, 0.5);
    check("zoomed out");

    // A repaint of part of the window paints that part as the whole window would.
    const QRect part(150, 100, 300, 250);
    const QImage whole = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage partial = view->viewport()->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(partial, whole.copy(part));
    EXPECT_EQ(viewer->GetRenderedBitmap(0), nullptr);
}
