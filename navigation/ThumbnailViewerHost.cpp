#include "navigation/ThumbnailViewerHost.h"

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "engine/EngineRef.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_RasterDevice.h"
#include "engine/IPD_Viewer.h"
#include "navigation/NavPageThumbnView.h"

#include <algorithm>

CThumbnailViewerHost::CThumbnailViewerHost(COrvEdt_NavPageThumbnView* pane) : m_pane(pane)
{
    m_clock.start();
}

IPD_Document* CThumbnailViewerHost::GetDocument()
{
    IDocument* document = m_pane->Document();
    return document ? document->GetEngineDocument() : nullptr;
}

IPD_Page* CThumbnailViewerHost::GetPage(int index)
{
    IDocument* document = m_pane->Document();
    IPage* page = document ? document->GetPage(index) : nullptr;
    return page ? page->GetEnginePage() : nullptr;
}

uint32_t CThumbnailViewerHost::GetTickCount()
{
    return static_cast<uint32_t>(m_clock.elapsed());
}

void CThumbnailViewerHost::FillBackground(IPD_DIBitmap* backBuffer)
{
    if (backBuffer)
        backBuffer->Clear(0xFFF5F7FA);
}

void CThumbnailViewerHost::DrawPageDecoration(IPD_DIBitmap* backBuffer, int pageIndex)
{
    IPD_Viewer* viewer = m_pane->Viewer();
    PixelRect p;
    if (!backBuffer || !viewer || viewer->GetPageRect(&p, pageIndex, 0) != PD_OK)
        return;
    EngineRef<IPD_RasterDevice> device(PDSDK_CreateRasterDevice());
    if (!device)
        return;
    device->Attach(backBuffer);
    const int right = backBuffer->GetWidth() - 1, bottom = backBuffer->GetHeight() - 1;
    const uint32_t black = 0xFF000000;
    // Each side is clipped to the back buffer, so a page partly out of view draws no border
    // beyond the window's edge.
    const int left = std::max(p.left, 0), top = std::max(p.top, 0);
    const int r = std::min(p.right, right), b = std::min(p.bottom, bottom);
    if (p.top >= 0)
        device->DrawLine(left, p.top, r, p.top, black, 0, 0);
    if (p.bottom <= bottom)
        device->DrawLine(left, p.bottom, r, p.bottom, black, 0, 0);
    device->DrawLine(p.left, top, p.left, b, black, 0, 0);
    device->DrawLine(p.right, top, p.right, b, black, 0, 0);
}

void CThumbnailViewerHost::OnPageVisibilityChanged(int pageIndex, int visible)
{
    m_pane->OnPageVisibilityChanged(pageIndex, visible != 0);
}

void CThumbnailViewerHost::StartTimer()
{
    m_pane->StartRenderTimers();
}

void CThumbnailViewerHost::StopTimer()
{
    m_pane->StopRenderTimer();
}

void CThumbnailViewerHost::Invalidate(int /*unused*/)
{
    m_pane->update();
}

void CThumbnailViewerHost::InvalidateNow(int /*unused*/)
{
    m_pane->repaint();
}
