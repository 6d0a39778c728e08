#include "navigation/ThumbnailViewerHost.h"

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_Viewer.h"
#include "navigation/NavPageThumbnView.h"
#include "navigation/ThumbnailCanvas.h"

#include <QImage>
#include <QPainter>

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

// A picture of the strip (IPD_Viewer::GetRenderedBitmap) is painted as the window is.
void CThumbnailViewerHost::FillBackground(IPD_DIBitmap* backBuffer)
{
    if (!backBuffer)
        return;
    QImage image = WrapBitmap(backBuffer);
    QPainter painter(&image);
    CThumbnailCanvas(m_pane, &painter, image.rect()).FillGround();
}

void CThumbnailViewerHost::DrawPageDecoration(IPD_DIBitmap* backBuffer, int pageIndex)
{
    if (!backBuffer)
        return;
    QImage image = WrapBitmap(backBuffer);
    QPainter painter(&image);
    CThumbnailCanvas(m_pane, &painter, image.rect()).DrawPageDecoration(pageIndex);
}

QImage CThumbnailViewerHost::WrapBitmap(IPD_DIBitmap* bitmap)
{
    return QImage(bitmap->GetBuffer(), bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetStride(),
                  QImage::Format_RGB32);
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
