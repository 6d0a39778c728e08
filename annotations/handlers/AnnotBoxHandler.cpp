/*
 * Draws the frame and handles of selected annotations and turns presses and drags into moves and
 * resizes with undo records. During a drag SetCursorFor works out the future box and keeps it in
 * m_outlines, which Draw paints; the annotation itself changes only in ApplyDrag, through
 * MoveWithUndo or Resize. Mouse positions arrive as view points and are converted to page
 * coordinates where the engine needs them. Press, release and move return 0 while the eraser is
 * current.
 */
#include "annotations/handlers/AnnotBoxHandler.h"

#include <QPainter>

#include <cmath>

#include "annotations/AnnotChange.h"
#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotUndoSupport.h"
#include "annotations/handlers/AnnotGrips.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "document/undo/AnnotMoveUndo.h"
#include "document/undo/AnnotReshapeUndo.h"
#include "engine/IPD_Annot.h"

using AnnotHelpers::DeviceRectOf;
using AnnotHelpers::Grown;

namespace {

// The fallback colour of the selection frame: red.
constexpr int kFrameFallback = 255;

}  // namespace

int CAnnotBoxHandler::HitTestHandle(IPage* page, IPD_Annot* annot, const QPoint& point, int* grip)
{
    // The grip is written on a miss too, as kNone, so a caller can read it whatever the return
    // value.
    const int found = AnnotGrips::GripAt(DeviceRectOf(page, annot), point);
    if (grip)
        *grip = found;
    return found != AnnotGrips::kNone ? 1 : 0;
}

int CAnnotBoxHandler::HitTest(IPage* page, IPD_Annot* annot, const QPoint& point)
{
    if (!page || !annot)
        return 0;
    // Handles count only on a selected annotation, as they are not drawn otherwise. They are
    // tested in view coordinates and before the engine's own test, so a handle can be hit where
    // the shape itself is not.
    if (page->IsObjectSelected(annot) && AnnotGrips::HandleAt(DeviceRectOf(page, annot), point))
        return 1;
    PointF at;
    page->DeviceToPagePoint(point, &at);
    return annot->HitTest(at.x, at.y);
}

int CAnnotBoxHandler::Draw(IPD_Annot* annot, IPage* page, QPainter* painter)
{
    if (!page || !annot || !page->GetAnnotList())
        return 0;
    // An unselected annotation needs no feedback, but the call still reports success; 0 is kept
    // for missing arguments or a page without an annotation list.
    if (!page->IsObjectSelected(annot))
        return 1;
    const QColor colour = FeedbackColour(annot, kFrameFallback);
    painter->save();
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
    // The outlines are kept as dragged and may have a negative width or height; normalized() turns
    // them the right way round for drawing.
    for (const Outline& outline : m_outlines)
        painter->drawRect(outline.box.normalized());
    const QRect box = DeviceRectOf(page, annot);
    painter->drawRect(box);
    // Handle positions count from 1, so the loop includes kHandleCount.
    for (int position = 1; position <= AnnotGrips::kHandleCount; ++position)
        DrawHandle(painter, AnnotGrips::Anchor(box, position), colour);
    painter->restore();
    return 1;
}

int CAnnotBoxHandler::OnLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    if (EraserIsCurrent() || !page || !annot || !point)
        return 0;
    HidePane();
    m_outlines.clear();
    // Read before TakePress, which is told whether the annotation was selected when the press
    // came.
    const bool selected = page->IsObjectSelected(annot) != 0;
    m_pressed = true;
    m_pressPoint = m_lastPoint = *point;
    const QRect box = DeviceRectOf(page, annot);
    // Passing true picks the cursor as for a selected annotation, even when this press is the one
    // that selects it.
    AnnotCursor::Set(page, AnnotGrips::HoverCursor(box, *point, true));
    return TakePress(page, annot, flags, selected, PressFocusRule(), *point);
}

int CAnnotBoxHandler::OnLButtonUp(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    if (EraserIsCurrent())
        return 0;
    m_pressed = false;
    m_pressPoint = QPoint();
    m_outlines.clear();
    if (point && IsLastSelected(page, annot))
        ShowActionPane(page, annot, *point);
    return 1;
}

int CAnnotBoxHandler::OnLButtonDblClk(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* /*point*/)
{
    HidePane();
    ShowPopupNote(page, annot);
    return 1;
}

int CAnnotBoxHandler::OnMouseMove(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    if (EraserIsCurrent() || !page || !point)
        return 0;
    AnnotCursor::Set(page, AnnotGrips::HoverCursor(DeviceRectOf(page, annot), *point, page->IsObjectSelected(annot)));
    m_lastPoint = *point;
    return 1;
}

void CAnnotBoxHandler::SetOutline(IPD_Annot* annot, const QRect& outline)
{
    // One outline per annotation: later mouse moves replace its box, while other annotations keep
    // theirs.
    for (Outline& existing : m_outlines)
        if (existing.annot == annot) {
            existing.box = outline;
            return;
        }
    m_outlines.push_back({annot, outline});
}

void CAnnotBoxHandler::SetCursorFor(IPage* page, IPD_Annot* annot, int grip, const QPoint& start,
                                    const QPoint& /*previous*/, const QPoint& current, int /*firstMove*/)
{
    if (grip == AnnotGrips::kNone || !page || !annot)
        return;
    // Worked out from the annotation's present box and the whole way from start to current, not
    // from the previous point, so rounding does not add up over many mouse moves.
    SetOutline(annot, AnnotGrips::Dragged(DeviceRectOf(page, annot), grip, start, current));
    AnnotCursor::Set(page, AnnotGrips::CursorOfGrip(grip));
    RepaintView(page);
}

int CAnnotBoxHandler::InvalidateDrag(IPage* page, IPD_Annot* annot, int /*grip*/, const QPoint& start,
                                     const QPoint& current)
{
    m_outlines.clear();
    RepaintArea(page, Grown(DeviceRectOf(page, annot).translated(current - start), 5));
    return 1;
}

bool CAnnotBoxHandler::MoveWithUndo(IPage* page, IPD_Annot* annot, const QPoint& start, const QPoint& end)
{
    PointF from, to;
    page->DeviceToPagePoint(start, &from);
    page->DeviceToPagePoint(end, &to);
    // Both ends are converted first and then subtracted, which gives the offset in page units
    // whatever the zoom.
    const float dx = to.x - from.x, dy = to.y - from.y;
    // Both axes must stay under the threshold to drop the move: (0.6, -0.9) is ignored, (0.2, 1.5)
    // moves the annotation and records an undo step.
    if (std::fabs(dx) < kMoveThreshold && std::fabs(dy) < kMoveThreshold)
        return false;
    {
        // The block ends the life of the change object before the undo record is made.
        CAnnotChange change(page, annot);
        annot->MoveBy(dx, dy);
    }
    if (CAnnotMoveUndo* record = AnnotUndo::Make<CAnnotMoveUndo>(page, annot)) {
        record->SetOffset(dx, dy);
        AnnotUndo::Add(page, record);
    }
    MarkModified(page);
    return true;
}

void CAnnotBoxHandler::Resize(IPage* page, IPD_Annot* annot, const QRect& box)
{
    // The old points must be read before SetPoints replaces them, or undo would have nothing to go
    // back to.
    std::vector<PointF> oldPoints(2);
    annot->GetPoints(oldPoints.data(), 2);
    FloatRect area;
    page->DeviceToPageRect(box, &area);
    // A handle can be dragged past the opposite edge, so the area is put in order before its lower
    // left and upper right corners are taken.
    area = AnnotHelpers::NormalizedRect(area);
    const PointF corners[2] = {{area.left, area.bottom}, {area.right, area.top}};
    {
        CAnnotChange change(page, annot);
        annot->SetPoints(corners, 2, 0);
    }
    std::vector<PointF> newPoints(2);
    // Read back from the annotation instead of reusing corners, so redo restores the points the
    // engine reports after the change.
    annot->GetPoints(newPoints.data(), 2);
    if (CAnnotReshapeUndo* record = AnnotUndo::Make<CAnnotReshapeUndo>(page, annot)) {
        record->SetPoints(oldPoints, newPoints);
        AnnotUndo::Add(page, record);
    }
    MarkModified(page);
}

int CAnnotBoxHandler::ApplyDrag(IPage* page, IPD_Annot* annot, int grip, const QPoint& start, const QPoint& end)
{
    // Cleared ahead of the checks, so no outline outlives the drag even when nothing is applied.
    m_outlines.clear();
    if (!page || !annot)
        return 0;
    if (grip == AnnotGrips::kBody) {
        if (!MoveWithUndo(page, annot, start, end))
            return 0;
    } else if (grip >= AnnotGrips::kFirstHandle && grip <= AnnotGrips::kLastHandle) {
        // The box is worked out with the same Dragged call as the outline, so the result matches
        // what was shown during the drag.
        Resize(page, annot, AnnotGrips::Dragged(DeviceRectOf(page, annot), grip, start, end));
    }
    RepaintView(page);
    return 1;
}
