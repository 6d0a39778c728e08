/*
 * Handles selection, the selection frame, the popup note, the context menu and keys for markups
 * that the mouse cannot reshape. A press selects through SelectOnPress and repaints, and the
 * release shows the action pane if the annotation is the last one selected. SelectAnnot reaches
 * the same state without a mouse, by replacing the document's selection. Press, release and move
 * return 0 while the eraser is current.
 */
#include "annotations/handlers/AnnotCommentHandler.h"

#include <QPainter>

#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "document/items/AnnotDocItem.h"
#include "engine/IPD_Annot.h"

using AnnotHelpers::DeviceRectOf;

CAnnotCommentHandler::CAnnotCommentHandler(const CAnnotServices& services, int kind)
    : CAnnotHandlerBase(services, kind, "Annot_Comment")
{
    m_tellsFillKindColor = true;
}

int CAnnotCommentHandler::HitTest(IPage* page, IPD_Annot* annot, const QPoint& point)
{
    if (!page || !annot)
        return 0;
    PointF at;
    page->DeviceToPagePoint(point, &at);
    // Only the engine's test in page coordinates decides; there are no handles to try first,
    // selected or not.
    return annot->HitTest(at.x, at.y);
}

int CAnnotCommentHandler::Draw(IPD_Annot* annot, IPage* page, QPainter* painter)
{
    if (!page || !annot || !page->GetAnnotList())
        return 0;
    // Only the frame depends on the selection; an unselected markup draws nothing here and still
    // returns 1.
    if (page->IsObjectSelected(annot)) {
        painter->save();
        painter->setPen(QPen(FeedbackColour(annot, 255), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(DeviceRectOf(page, annot));
        painter->restore();
    }
    return 1;
}

int CAnnotCommentHandler::OnLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    if (EraserIsCurrent() || !page || !annot || !point)
        return 0;
    const bool selected = page->IsObjectSelected(annot) != 0;
    m_pressed = true;
    m_pressPoint = m_lastPoint = *point;
    AnnotCursor::Set(page, AnnotCursor::kArrow);
    HidePane();
    // FocusRule::Never keeps the press from making the markup the focus item, which is what would
    // arm a drag.
    const bool removed = SelectOnPress(page, annot, flags, selected, FocusRule::Never);
    m_pressRect = DeviceRectOf(page, annot);
    // A true result needs only this markup's box repainted, with 10 to spare around it for the
    // frame. Otherwise the whole view is repainted, since the frames of other annotations may have
    // changed as well.
    if (removed)
        RepaintArea(page, AnnotHelpers::Grown(m_pressRect, 10));
    else
        RepaintView(page);
    return 1;
}

int CAnnotCommentHandler::OnLButtonUp(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    if (EraserIsCurrent())
        return 0;
    if (point && IsLastSelected(page, annot))
        ShowActionPane(page, annot, *point);
    m_pressed = false;
    m_pressPoint = QPoint();
    return 1;
}

int CAnnotCommentHandler::OnLButtonDblClk(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* /*point*/)
{
    HidePane();
    ShowPopupNote(page, annot);
    return 1;
}

int CAnnotCommentHandler::OnMouseMove(IPage* page, IPD_Annot* /*annot*/, unsigned /*flags*/, QPoint* point)
{
    if (EraserIsCurrent())
        return 0;
    // The arrow is set on every move, wherever the point lies, as no part of a markup can be
    // dragged.
    AnnotCursor::Set(page, AnnotCursor::kArrow);
    if (point)
        m_lastPoint = *point;
    return 1;
}

int CAnnotCommentHandler::OnRButtonUp(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    if (point)
        RunContextMenu(page, annot, *point, true);
    return 1;
}

void CAnnotCommentHandler::SelectAnnot(IPage* page, IPD_Annot* annot, int showPane)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    if (!document || !annot)
        return;
    // Emptied first, so that the markup ends up as the only selected item.
    document->ClearSelection();
    CAnnotDocItem item(annot, page);
    MakeItem(annot, page, &item);
    document->AddSelection(&item);
    if (showPane) {
        const QRect box = DeviceRectOf(page, annot);
        // There is no mouse point to go by here, so the pane is placed at the lower right corner
        // of the markup's box in the view.
        ShowActionPane(page, annot, QPoint(AnnotHelpers::RightEdge(box), AnnotHelpers::BottomEdge(box)));
    }
    RepaintView(page);
}

int CAnnotCommentHandler::OnKeyDown(IDocument* document, IDocItem* item, unsigned key, unsigned flags)
{
    // All markup kinds share the name "Annot_Comment", so an item of any of them passes this test,
    // in whatever case its name is written. Items of other handlers are left alone with 0.
    if (!item || item->GetHandlerName().compare(m_name, Qt::CaseInsensitive) != 0 || !document ||
        !document->GetCurrentPage(nullptr))
        return 0;
    // The pane is hidden before the key is passed on, so it is gone whatever the key then does to
    // the markup.
    HidePane();
    return m_clipboard.OnKeyDown(document, item, key, flags);
}
