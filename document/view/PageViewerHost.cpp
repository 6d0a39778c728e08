#include "document/view/PageViewerHost.h"

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewCanvas.h"
#include "document/view/PageViewPages.h"
#include "document/view/PageViewReadAhead.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_Viewer.h"

#include <QImage>
#include <QPainter>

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

// A picture of the view (IPD_Viewer::GetRenderedBitmap) is painted as the window is.
void CPageViewerHost::FillBackground(IPD_DIBitmap* backBuffer)
{
    if (!backBuffer)
        return;
    QImage image = WrapBitmap(backBuffer);
    QPainter painter(&image);
    CPageViewCanvas(m_view, &painter).FillGround();
}

void CPageViewerHost::DrawPageDecoration(IPD_DIBitmap* backBuffer, int pageIndex)
{
    if (!backBuffer)
        return;
    QImage image = WrapBitmap(backBuffer);
    QPainter painter(&image);
    CPageViewCanvas(m_view, &painter).DrawPageDecoration(pageIndex);
}

QImage CPageViewerHost::WrapBitmap(IPD_DIBitmap* bitmap)
{
    return QImage(bitmap->GetBuffer(), bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetStride(),
                  QImage::Format_RGB32);
}

void CPageViewerHost::OnPageVisibilityChanged(int pageIndex, int visible)
{
    m_view->Pages().OnPageVisibilityChanged(pageIndex, visible);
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
    m_view->ReadAhead().StartRenderTimers();
}

void CPageViewerHost::StopTimer()
{
    m_view->ReadAhead().StopRenderTimer();
}

void CPageViewerHost::OnPiecesReady()
{
    m_view->ReadAhead().WakeRenderStep();
}

void CPageViewerHost::Invalidate(int /*unused*/)
{
    m_view->ReadAhead().OnViewerInvalidate(false);
}

void CPageViewerHost::InvalidateNow(int /*unused*/)
{
    m_view->ReadAhead().OnViewerInvalidate(true);
}
