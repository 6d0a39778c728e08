#include "document/view/PageViewCanvas.h"

#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewReadAhead.h"
#include "document/view/PageViewerHost.h"
#include "engine/IPD_Viewer.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace {

// One pixel of a page border, from its first to its last pixel, at the border's colour and the
// given opacity over what is there. A side is blended as a picture of itself: Qt spreads a
// see-through fill of more than a few dozen rows over its painting threads, so a fill of a page's
// height would start those threads in the window's first paint and wait for them there (for
// milliseconds on a busy machine), where a picture is blended on this thread alone.
void BorderLine(QPainter* painter, int x1, int y1, int x2, int y2, int alpha)
{
    const uint32_t c = CPageViewerHost::kBorderColour;
    const QColor colour((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, alpha);
    if (x2 < x1 || y2 < y1)
        return;
    if (y1 == y2) {
        painter->fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), colour);
        return;
    }
    QImage side(x2 - x1 + 1, y2 - y1 + 1, QImage::Format_ARGB32_Premultiplied);
    side.fill(colour);
    painter->drawImage(x1, y1, side);
}

}  // namespace

void CPageViewCanvas::FillGround()
{
    const QRect all = m_view->viewport()->rect();
    m_view->ReadAhead().NotifyCompose(all.size());
    // The viewer covers every page in view with its pieces or white paper, so the ground is
    // painted around them only: at fit width the pages fill nearly the whole window, and each
    // pixel is written once.
    QRegion ground(all);
    if (IPD_Viewer* viewer = m_view->GetViewer()) {
        for (int i = 0; i < m_view->GetVisiblePageCount(); ++i) {
            PixelRect page;
            if (viewer->GetPageRect(&page, static_cast<int>(m_view->GetVisiblePage(i)), 0) == PD_OK)
                ground -= QRect(page.left, page.top, page.right - page.left, page.bottom - page.top);
        }
    }
    const QColor colour = QColor::fromRgb(CPageViewerHost::kGroundColour);
    for (const QRect& rect : ground)
        m_painter->fillRect(rect, colour);
}

void CPageViewCanvas::DrawPageDecoration(int pageIndex)
{
    IPD_Viewer* viewer = m_view->GetViewer();
    PixelRect p;
    if (!viewer || viewer->GetPageRect(&p, pageIndex, 0) != PD_OK)
        return;
    const QRect client = m_view->viewport()->rect();
    const int cLeft = client.left(), cTop = client.top();
    const int cRight = client.right(), cBottom = client.bottom();
    const int alpha = static_cast<int>(CPageViewerHost::kBorderColour >> 24);
    // Each side is cut to the client area so that a page scrolled partly out of view does not
    // draw its border over the ground beyond the window's edge; the bottom is a fainter shadow.
    BorderLine(m_painter, std::max(p.left, cLeft), p.top, std::min(p.right, cRight), p.top, alpha);
    BorderLine(m_painter, p.left, std::max(p.top, cTop), p.left, std::min(p.bottom, cBottom), alpha);
    BorderLine(m_painter, std::max(p.left, cLeft), p.bottom, std::min(p.right, cRight), p.bottom, 45);
    BorderLine(m_painter, p.right, std::max(p.top, cTop), p.right, std::min(p.bottom, cBottom), alpha);
}
