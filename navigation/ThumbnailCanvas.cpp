#include "navigation/ThumbnailCanvas.h"

#include "engine/IPD_Viewer.h"
#include "navigation/NavPageThumbnView.h"

#include <QPainter>

#include <algorithm>

void CThumbnailCanvas::FillGround()
{
    m_painter->fillRect(m_client, QColor::fromRgb(kGroundColour));
}

void CThumbnailCanvas::DrawPageDecoration(int pageIndex)
{
    IPD_Viewer* viewer = m_pane->Viewer();
    PixelRect p;
    if (!viewer || viewer->GetPageRect(&p, pageIndex, 0) != PD_OK)
        return;
    const int right = m_client.right(), bottom = m_client.bottom();
    // Each side is cut to the client area, so a page partly out of view draws no frame beyond
    // the window's edge.
    const int left = std::max(p.left, 0), top = std::max(p.top, 0);
    const int r = std::min(p.right, right), b = std::min(p.bottom, bottom);
    const auto line = [this](int x1, int y1, int x2, int y2) {
        if (x2 >= x1 && y2 >= y1)
            m_painter->fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), Qt::black);
    };
    if (p.top >= 0)
        line(left, p.top, r, p.top);
    if (p.bottom <= bottom)
        line(left, p.bottom, r, p.bottom);
    if (p.left >= 0)
        line(p.left, top, p.left, b);
    if (p.right <= right)
        line(p.right, top, p.right, b);
}
