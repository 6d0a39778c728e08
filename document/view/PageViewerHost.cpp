#include "document/view/PageViewerHost.h"

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/EngineRef.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_RasterDevice.h"
#include "engine/IPD_Viewer.h"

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
    if (backBuffer)
        backBuffer->Clear(kGroundColour);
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
}

void CPageViewerHost::StartTimer()
{
    m_view->StartRenderTimers();
}

void CPageViewerHost::StopTimer()
{
    m_view->StopRenderTimer();
}

void CPageViewerHost::Invalidate(int /*unused*/)
{
    m_view->OnViewerInvalidate(false);
}

void CPageViewerHost::InvalidateNow(int /*unused*/)
{
    m_view->OnViewerInvalidate(true);
}
