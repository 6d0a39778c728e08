// The drawn pieces reach the window with their exact colours: a page of coloured areas, a slanted
// line and text, opened through the main window and painted by the page view and the thumbnail
// strip, pixel for pixel as the viewer's own picture of the view (IPD_Viewer::GetRenderedBitmap),
// and each area in its own colour, red not taken for blue.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include "common/NavTestSupport.h"
#include "contracts/CommandIds.h"
#include "document/view/MainToolPaneWnd.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewReadAhead.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_Viewer.h"
#include "engine/ViewerImpl.h"
#include "navigation/NavPageThumbnView.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "program/OrvendPDFApp.h"

using namespace navtest;

namespace {

// Four areas of a US Letter page, each with its own colour: the lower left corner (page space)
// of each, 234 × 288 points.
struct ColourArea {
    QPointF corner;
    QRgb colour;
};
const ColourArea kAreas[] = {
    {{72, 432}, qRgb(0xFF, 0, 0)},
    {{306, 432}, qRgb(0, 0xFF, 0)},
    {{72, 72}, qRgb(0, 0, 0xFF)},
    {{306, 72}, qRgb(51, 153, 204)},
};

QByteArray ColourPage()
{
    return "1 0 0 rg 72 432 234 288 re f 0 1 0 rg 306 432 234 288 re f "
           "0 0 1 rg 72 72 234 288 re f 0.2 0.6 0.8 rg 306 72 234 288 re f "
           "0.8 0.3 0.1 RG 3 w 80 380 m 530 420 l S "
           "BT /F1 24 Tf 0.5 0.1 0.7 rg 100 30 Td (Pieces of a page) Tj ET";
}

QRgb PictureAt(IPD_DIBitmap* picture, int x, int y)
{
    const uint8_t* bgra = picture->GetBuffer() + size_t(y) * picture->GetStride() + size_t(x) * 4;
    return qRgb(bgra[2], bgra[1], bgra[0]);
}

// The window's pixels against the viewer's picture of the view over the page's rectangle (less
// its outermost pixels, where the borders go, and what the window shows over the page), and each
// area's colour at a grid of points across it, from near its edges to its middle (rows taken
// from the wrong place of a piece move the areas' edges).
void ExpectPageAsDrawn(const QImage& shot, IPD_Viewer* viewer, const QRect& page, const QRect& over, const char* where)
{
    ASSERT_FALSE(page.isEmpty()) << where;
    IPD_DIBitmap* picture = viewer->GetRenderedBitmap(1);
    ASSERT_NE(picture, nullptr) << where;
    const QRect compared = page.adjusted(2, 2, -2, -2)
                               .intersected(QRect(0, 0, picture->GetWidth(), picture->GetHeight()))
                               .intersected(shot.rect());
    ASSERT_GT(compared.width() * compared.height(), 2000) << where;
    int mismatches = 0, inked = 0;
    for (int y = compared.top(); y <= compared.bottom(); ++y) {
        for (int x = compared.left(); x <= compared.right(); ++x) {
            if (over.contains(x, y))
                continue;
            const QRgb drawn = PictureAt(picture, x, y);
            inked += drawn != qRgb(0xFF, 0xFF, 0xFF);
            if (shot.pixel(x, y) != drawn && ++mismatches <= 3)
                ADD_FAILURE() << where << ": at " << x << "," << y << " the window shows " << std::hex
                              << shot.pixel(x, y) << ", the picture " << drawn;
        }
    }
    EXPECT_EQ(mismatches, 0) << where;
    EXPECT_GT(inked, compared.width() * compared.height() / 4) << where;
    int sampled = 0;
    for (const ColourArea& area : kAreas) {
        for (double across : {0.05, 0.25, 0.5, 0.75, 0.95}) {
            for (double up : {0.05, 0.25, 0.5, 0.75, 0.95}) {
                const QPointF point = area.corner + QPointF(234 * across, 288 * up);
                const QPoint at(page.left() + int(point.x() * page.width() / 612),
                                page.top() + int((792 - point.y()) * page.height() / 792));
                if (!compared.contains(at) || over.contains(at))
                    continue;
                ++sampled;
                EXPECT_EQ(shot.pixel(at), area.colour) << where << ": at " << at.x() << "," << at.y();
            }
        }
    }
    EXPECT_GE(sampled, 10) << where;
}

class ViewPixelsTest : public AppFixture {};

TEST_F(ViewPixelsTest, ThePageViewAndTheStripPaintThePiecesInTheirOwnColours)
{
    const QString path = MakeContentPdf(ScratchDir("pixels") + "/colours.pdf", {ColourPage(), ColourPage()});
    ASSERT_FALSE(path.isEmpty());
    IDocument* document = Open(path);
    ASSERT_NE(document, nullptr);

    COrvEdt_PDFView* view = PageView(document);
    ASSERT_NE(view, nullptr);
    IPD_Viewer* viewer = view->GetViewer();
    ASSERT_NE(viewer, nullptr);
    // The page bar floats over the bottom of the view.
    const QWidget* bar = view->GetPageBar();
    ASSERT_NE(bar, nullptr);
    const auto expectPageView = [&](const char* where) {
        ASSERT_TRUE(PumpUntil(
            [&] {
                return !view->ReadAhead().IsRenderTimerRunning() &&
                    orvend::engine::ViewerImpl::From(viewer)->IsViewComplete();
            },
            60000))
            << where << ": the page view never finished drawing";
        PixelRect r;
        ASSERT_EQ(PD_OK, viewer->GetPageRect(&r, 0, 0));
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect barRect(view->viewport()->mapFromGlobal(bar->mapToGlobal(QPoint(0, 0))), bar->size());
        ExpectPageAsDrawn(shot, viewer, QRect(r.left, r.top, r.Width(), r.Height()),
                          bar->isVisible() ? barRect : QRect(), where);
    };
    expectPageView("the whole page");

    // Zoomed in and moved right and down, the pieces in view are cut at the window's left and top
    // edges: their rows are painted from inside the piece, a piece's width apart.
    QWidget* viewport = view->viewport();
    const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
    PixelRect zoomed;
    for (int notch = 0; notch < 12; ++notch) {
        ASSERT_EQ(PD_OK, viewer->GetPageRect(&zoomed, 0, 0));
        if (zoomed.Width() > viewport->width() * 3 / 2)
            break;
        QWheelEvent zoom(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &zoom);
        QApplication::processEvents();
    }
    for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down})
        QTest::keyClick(viewport, Qt::Key(key));
    ASSERT_EQ(PD_OK, viewer->GetPageRect(&zoomed, 0, 0));
    ASSERT_LT(zoomed.left, 0) << "the page reaches past the window's left edge";
    ASSERT_LT(zoomed.top, 0) << "the page reaches past the window's top edge";
    expectPageView("zoomed in and moved");

    COrvEdt_NavPanelView* panel = Panel(document);
    ASSERT_NE(panel, nullptr);
    auto* thumbs = qobject_cast<COrvEdt_NavPageThumbnView*>(panel->Pane(cmd::kNavThumbnails));
    ASSERT_NE(thumbs, nullptr);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return thumbs->Viewer() && orvend::engine::ViewerImpl::From(thumbs->Viewer())->HasShownFrame() &&
                !thumbs->IsRenderBusy() && !thumbs->PageViewBusy();
        },
        60000))
        << "the strip never finished drawing";
    const QImage strip = thumbs->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ExpectPageAsDrawn(strip, thumbs->Viewer(), thumbs->PageRectOf(1), QRect(), "thumbnail strip");
}

}  // namespace
