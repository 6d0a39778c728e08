#include "document/view/PageViewerHost.h"

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/EngineRef.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_RasterDevice.h"
#include "engine/IPD_Viewer.h"

#include <QRegion>

#include <algorithm>

CPageViewerHost::CPageViewerHost(COrvEdt_PDFView* view) : m_view(view)
{
    m_clock.start();
}

IPD_Document* CPageViewerHost::GetDocument()
{
    IDocument* document = m_view->GetDocument();
    return document ? document->GetEngineDocument() : nullptr;
}

IPD_Page* CPageViewerHost::GetPage(int index)
{
    IPage* page = m_view->GetPage(index);
    return page ? page->GetEnginePage() : nullptr;
}

uint32_t CPageViewerHost::GetTickCount()
{
    return static_cast<uint32_t>(m_clock.elapsed());
}

void CPageViewerHost::FillBackground(IPD_DIBitmap* backBuffer)
{
    if (!backBuffer)
        return;
    const QRect all(0, 0, backBuffer->GetWidth(), backBuffer->GetHeight());
    m_view->NotifyCompose(all.size());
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
    // Rows of B, G, R, A bytes: one 32-bit word per pixel on a little-endian machine.
    const uint32_t pixel = 0xFF000000u | kGroundColour;
    const int stride = backBuffer->GetStride();
    for (const QRect& rect : ground) {
        const QRect r = rect.intersected(all);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(backBuffer->GetBuffer() + static_cast<ptrdiff_t>(y) * stride);
            std::fill_n(row + r.left(), r.width(), pixel);
        }
    }
}

void CPageViewerHost::DrawPageDecoration(IPD_DIBitmap* backBuffer, int pageIndex)
{
    IPD_Viewer* viewer = m_view->GetViewer();
    if (!backBuffer || !viewer)
        return;
    PixelRect p;
    if (viewer->GetPageRect(&p, pageIndex, 0) != PD_OK)
        return;
    const QRect client = m_view->viewport()->rect();
    const int cLeft = client.left(), cTop = client.top();
    const int cRight = client.left() + client.width(), cBottom = client.top() + client.height();
    EngineRef<IPD_RasterDevice> device(PDSDK_CreateRasterDevice());
    if (!device)
        return;
    device->Attach(backBuffer);
    // Each side is clipped to the client area so that a page scrolled partly out of view does
    // not draw its border over the ground beyond the window's edge.
    device->DrawLine(std::max(p.left, cLeft), p.top, std::min(p.right, cRight), p.top, kBorderColour, 0, 0);
    device->DrawLine(p.left, std::max(p.top, cTop), p.left, std::min(p.bottom, cBottom), kBorderColour, 0, 0);
    device->DrawLine(std::max(p.left, cLeft), p.bottom, std::min(p.right, cRight), p.bottom, kBorderColour,
                     PD_LINE_CONSTANT_ALPHA, 45);
    device->DrawLine(p.right, std::max(p.top, cTop), p.right, std::min(p.bottom, cBottom), kBorderColour, 0, 0);
}

void CPageViewerHost::OnPageVisibilityChanged(int pageIndex, int visible)
{
    m_view->OnPageVisibilityChanged(pageIndex, visible);
    // A page coming into view is read from the document's file to be drawn.
    if (visible)
        Q_EMIT m_view->PageComingIntoView();
}

// Pages were read from the file and it ended before them: a page load as much as a page coming
// into view (a file rewritten under the document is told then, even when no new page showed).
void CPageViewerHost::OnDocumentEndedEarly()
{
    Q_EMIT m_view->PageComingIntoView();
}

void CPageViewerHost::StartTimer()
{
    m_view->StartRenderTimers();
}

void CPageViewerHost::StopTimer()
{
    m_view->StopRenderTimer();
}

void CPageViewerHost::OnPiecesReady()
{
    m_view->WakeRenderStep();
}

void CPageViewerHost::Invalidate(int /*unused*/)
{
    m_view->OnViewerInvalidate(false);
}

void CPageViewerHost::InvalidateNow(int /*unused*/)
{
    m_view->OnViewerInvalidate(true);
}
