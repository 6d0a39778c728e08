/*
 * Lets a note be selected, dragged as a whole, opened and deleted. During a drag the note itself
 * stays where it is: SetCursorFor only records a shifted rectangle in m_outlines, and Draw paints
 * those rectangles. ApplyDrag discards the previews and moves the annotation once, by the whole
 * distance from start to end. The press, the release and InvalidateDrag clear m_outlines too, so
 * no preview is carried into the next drag.
 */
#include "annotations/handlers/AnnotStickNoteHandler.h"

#include <QPainter>

#include <cmath>

#include "annotations/AnnotChange.h"
#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotUndoSupport.h"
#include "annotations/handlers/AnnotBoxHandler.h"
#include "annotations/handlers/AnnotGrips.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/undo/AnnotMoveUndo.h"
#include "document/items/AnnotDocItem.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Page.h"

using AnnotHelpers::DeviceRectOf;
using AnnotHelpers::Grown;

namespace {

// The fallback colour of a note's outline: yellow.
constexpr int kNoteFeedbackFallback = 0x00FFFF;

}  // namespace

CAnnotStickNoteHandler::CAnnotStickNoteHandler(const CAnnotServices& services)
    : CAnnotHandlerBase(services, PD_ANNOT_TEXT, "Annot_StickNote")
{
    m_tellsBorderKindColor = false;
    m_tellsFillKindColor = false;
}

// Removes the note in a fixed order: list, selection, view, then repaint. It returns 0 and changes
// nothing when the page has no engine page or annotation list.
int CAnnotStickNoteHandler::DeleteAnnot(IPage* page, IPD_Annot* annot)
{
    IPD_Page* enginePage = page ? page->GetEnginePage() : nullptr;
    IPD_AnnotList* list = enginePage ? enginePage->GetAnnotList() : nullptr;
    if (!list || !annot)
        return 0;
    // The rectangle and the selection state are taken while the note is still on the page; the
    // repaint at the end needs the place it used to cover.
    const QRect box = DeviceRectOf(page, annot);
    const bool selected = page->IsObjectSelected(annot) != 0;
    {
        CAnnotChange change(page, annot);
        list->RemoveAnnot(annot);
        // Tells the change object, before it goes out of scope, that the annotation has left the
        // list.
        change.Removed();
    }
    if (selected) {
        // The selection works with items, so a temporary one is built to name the note that has to
        // leave it.
        CAnnotDocItem item(annot, page);
        MakeItem(annot, page, &item);
        page->GetDocument()->RemoveSelection(&item);
    }
    if (IPageView* view = page->GetView())
        view->NotifyAnnotRemoved(page, annot);
    RepaintArea(page, Grown(box, 10));
    return 1;
}

int CAnnotStickNoteHandler::HitTestHandle(IPage* page, IPD_Annot* annot, const QPoint& point, int* grip)
{
    // The whole rectangle counts as the body; a note has no resize handles.
    const bool inside = DeviceRectOf(page, annot).contains(point);
    if (grip)
        *grip = inside ? AnnotGrips::kBody : AnnotGrips::kNone;
    return inside ? 1 : 0;
}

int CAnnotStickNoteHandler::Draw(IPD_Annot* annot, IPage* page, QPainter* painter)
{
    if (!page || !annot || !page->GetAnnotList())
        return 0;
    // An unselected note needs no feedback, which counts as success and not as failure.
    if (!page->IsObjectSelected(annot))
        return 1;
    painter->save();
    painter->setPen(QPen(FeedbackColour(annot, kNoteFeedbackFallback), 1));
    painter->setBrush(Qt::NoBrush);
    // Holds the previews of all notes in the drag, so each selected note that is drawn paints the
    // full set.
    for (const Outline& outline : m_outlines)
        painter->drawRect(outline.box);
    painter->drawRect(DeviceRectOf(page, annot));
    painter->restore();
    return 1;
}

int CAnnotStickNoteHandler::OnLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    if (EraserIsCurrent() || !page || !annot || !point)
        return 0;
    HidePane();
    m_outlines.clear();
    // Read before TakePress, which is given the state from before this press. The move cursor
    // therefore appears only on a note that was already selected.
    const bool selected = page->IsObjectSelected(annot) != 0;
    m_pressed = true;
    m_pressPoint = m_lastPoint = *point;
    AnnotCursor::Set(page, selected ? AnnotCursor::kMove : AnnotCursor::kArrow);
    return TakePress(page, annot, flags, selected, FocusRule::WhenSelected, *point);
}

int CAnnotStickNoteHandler::OnLButtonUp(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    if (EraserIsCurrent())
        return 0;
    if (point && IsLastSelected(page, annot))
        ShowActionPane(page, annot, *point);
    m_pressed = false;
    m_pressPoint = QPoint();
    m_outlines.clear();
    return 1;
}

int CAnnotStickNoteHandler::OnLButtonDblClk(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* /*point*/)
{
    HidePane();
    ShowPopupNote(page, annot);
    return 1;
}

int CAnnotStickNoteHandler::OnMouseMove(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    if (EraserIsCurrent() || !page || !point)
        return 0;
    AnnotCursor::Set(page, page->IsObjectSelected(annot) ? AnnotCursor::kMove : AnnotCursor::kArrow);
    m_lastPoint = *point;
    return 1;
}

// Called for each drag step, and keeps one preview per annotation: an existing entry is
// overwritten, a new one is added only for a note not seen yet.
void CAnnotStickNoteHandler::SetCursorFor(IPage* page, IPD_Annot* annot, int /*grip*/, const QPoint& start,
                                          const QPoint& /*previous*/, const QPoint& current, int /*firstMove*/)
{
    if (!page || !annot)
        return;
    // Always measured from the start of the drag, because the note has not moved yet. With the
    // left edge at 40 and a start at x 100, a pointer at 130 puts the preview at 70, and one at
    // 150 puts it at 90.
    const QRect moved = DeviceRectOf(page, annot).translated(current - start);
    for (Outline& outline : m_outlines)
        if (outline.annot == annot) {
            outline.box = moved;
            RepaintView(page);
            return;
        }
    m_outlines.push_back({annot, moved});
    RepaintView(page);
}

int CAnnotStickNoteHandler::ApplyDrag(IPage* page, IPD_Annot* annot, int /*grip*/, const QPoint& start,
                                      const QPoint& end)
{
    // Comes before the checks, so the previews vanish even when the drag is refused.
    m_outlines.clear();
    if (!page || !annot)
        return 0;
    // Must be taken before MoveBy, since both repaints at the end are worked out from the old
    // place.
    const QRect oldBox = DeviceRectOf(page, annot);
    PointF from, to;
    page->DeviceToPagePoint(start, &from);
    page->DeviceToPagePoint(end, &to);
    const float dx = to.x - from.x, dy = to.y - from.y;
    if (std::fabs(dx) < CAnnotBoxHandler::kMoveThreshold && std::fabs(dy) < CAnnotBoxHandler::kMoveThreshold) {
        // Nothing moved, but the previews may still be on screen and have to be painted over.
        RepaintView(page);
        return 0;
    }
    {
        CAnnotChange change(page, annot);
        annot->MoveBy(dx, dy);
    }
    // A moved note is a change of the file like any other move: it can be undone and the
    // document says it was changed.
    if (CAnnotMoveUndo* record = AnnotUndo::Make<CAnnotMoveUndo>(page, annot)) {
        record->SetOffset(dx, dy);
        AnnotUndo::Add(page, record);
    }
    MarkModified(page);
    RepaintArea(page, Grown(oldBox.translated(end - start), 5));
    RepaintArea(page, Grown(oldBox, 10));
    return 1;
}

// Drops the previews of all notes, not just this one; the next SetCursorFor calls build them
// again.
int CAnnotStickNoteHandler::InvalidateDrag(IPage* page, IPD_Annot* annot, int /*grip*/, const QPoint& start,
                                           const QPoint& current)
{
    m_outlines.clear();
    RepaintArea(page, Grown(DeviceRectOf(page, annot).translated(current - start), 5));
    return 1;
}
