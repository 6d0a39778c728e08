#include "document/view/PageViewPainter.h"

#include "contracts/IDocument.h"
#include "contracts/PluginInterfaces.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/OverBoundMark.h"
#include "document/view/PageViewCanvas.h"
#include "document/view/PageViewInput.h"
#include "document/view/PageViewLayout.h"
#include "document/view/PageViewPages.h"
#include "document/view/SelectionHighlight.h"
#include "document/view/TextCaret.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Viewer.h"

#include <QPainter>

CPageViewPainter::CPageViewPainter(COrvEdt_PDFView& view) : m_view(view)
{
}

CPageViewPainter::~CPageViewPainter() = default;

void CPageViewPainter::PaintView(QPainter* painter, const QRect& clip)
{
    IPD_Viewer* viewer = m_view.GetViewer();
    const QRect client = m_view.viewport()->rect();
    if (!m_view.GetDocument() || client.isEmpty() || !m_view.Layout().IsPositioned() || !viewer)
        return;
    if (clip.isEmpty())
        return;
    // A paint of the whole window (a scroll's) shows every piece it takes in: no repaint follows.
    // The viewer paints its pieces straight into the window: no copy of the window is kept.
    painter->setClipRect(clip);
    CPageViewCanvas canvas(&m_view, painter);
    if (viewer->PaintView(&canvas, clip.contains(client) ? PD_RENDER_WHOLE_WINDOW : 1) != PD_OK)
        return;
    PaintOverlays(painter);
}

void CPageViewPainter::PaintOverlays(QPainter* painter)
{
    IPD_Viewer* viewer = m_view.GetViewer();
    CPageViewPages& pages = m_view.Pages();
    // Pages the engine stopped at their work bound say so; the overlays below go over the mark.
    for (unsigned index : pages.VisibleIndexes()) {
        PixelRect r;
        if (viewer && viewer->IsPageOverBound(static_cast<int>(index)) &&
            viewer->GetPageRect(&r, static_cast<int>(index), 0) == PD_OK)
            DrawOverBoundMark(painter, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top),
                              m_view.viewport()->rect());
    }
    for (const auto& [index, page] : pages.Made()) {
        QRegion previous, current;
        if (page->IsVisible() && page->GetSelectionRegions(&previous, &current))
            DrawSelectionHighlight(painter, current);
    }
    if (ITool* tool = m_view.Input().CurrentTool())
        tool->DrawOverlay(pages.GetPage(m_view.Layout().GetCurrentPageIndex()), painter);
    for (const auto& [index, page] : pages.Made()) {
        // The viewer draws the annotations themselves into the page; the view adds their
        // selection frames, handles and drag outlines.
        if (page->IsVisible())
            page->DrawAnnotations(painter);
    }
    PaintSearchHighlights(painter);
    if (m_caret)
        m_caret->Draw(painter);
    if (!m_selectRect.isEmpty())
        DrawSelectRect(painter);
}

void CPageViewPainter::PaintSearchHighlights(QPainter* painter)
{
    for (const auto& [index, page] : m_view.Pages().Made()) {
        if (!page->IsVisible())
            continue;
        FloatRect highlight;
        page->GetHighlightRect(&highlight);
        if (highlight.Width() != 0 && highlight.Height() != 0) {
            QRect area;
            page->PageToDeviceRect(highlight, &area);
            DrawSelectionHighlight(painter, QRegion(area));
        }
    }
}

void CPageViewPainter::DrawSelectRect(QPainter* painter)
{
    // The stored colour is 0x00BBGGRR.
    const QColor colour(m_selectColour & 0xFF, (m_selectColour >> 8) & 0xFF, (m_selectColour >> 16) & 0xFF);
    painter->save();
    painter->setPen(QPen(colour, m_selectPenWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_selectRect);
    // The band's translucent blue fill over the pages.
    painter->fillRect(m_selectRect, QColor(0, 0, 0xFF, 0x5A));
    painter->restore();
}

void CPageViewPainter::SetSelectRect(const QRect* oldRect, const QRect* newRect, int width, unsigned colour)
{
    m_selectPenWidth = width;
    m_selectColour = colour;
    m_selectRect = newRect ? *newRect : QRect();
    QRect dirty = (oldRect ? *oldRect : QRect()).united(m_selectRect);
    if (dirty.isEmpty())
        return;
    m_view.viewport()->update(dirty.adjusted(-2, -2, 2, 2));
}

void CPageViewPainter::ShowCaret(IPage* page, const PointF* from, const PointF* to)
{
    if (!from || !to)
        return;
    if (!m_caret)
        m_caret = std::make_unique<CTextCaret>();
    m_caret->Show(page, *from, *to);
}

void CPageViewPainter::DeleteCaret()
{
    if (!m_caret)
        return;
    m_caret->Hide();
    m_caret.reset();
}

void CPageViewPainter::HideCaret()
{
    if (m_caret)
        m_caret->Hide();
}
