/*
 * Handles a line by its two end points where the box kinds use eight handles. A press stores its
 * grip through TakePress; while the drag runs, SetCursorFor keeps one preview per annotation in
 * m_outlines and Draw paints them; ApplyDrag then writes the new points, with undo, date and
 * repaint, and drops the previews. The points are stored in page coordinates, and EndPoints turns
 * them into view pixels for hit tests and drawing.
 */
#include "annotations/handlers/AnnotLineHandler.h"

#include <QPainter>

#include <cmath>

#include "annotations/AnnotChange.h"
#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotUndoSupport.h"
#include "annotations/handlers/AnnotBoxHandler.h"
#include "annotations/handlers/AnnotGrips.h"
#include "services/PdfDate.h"
#include "contracts/IPage.h"
#include "document/undo/AnnotMoveUndo.h"
#include "document/undo/AnnotReshapeUndo.h"
#include "engine/IPD_Annot.h"

namespace {

// The fallback colour of a line's selection: red.
constexpr int kFeedbackFallback = 0x0000FF;
// The cursor test reaches this far beyond the handle squares.
constexpr int kCursorMargin = 2;

}  // namespace

CAnnotLineHandler::CAnnotLineHandler(const CAnnotServices& services)
    : CAnnotHandlerBase(services, PD_ANNOT_LINE, "Annot_Line")
{
    // The border setter reports by default, so now both colour setters tell the host the line's
    // colour.
    m_tellsFillKindColor = true;
}

bool CAnnotLineHandler::EndPoints(IPage* page, IPD_Annot* annot, QPoint* first, QPoint* second) const
{
    // A line with other than two points fails here, and first and second are then left untouched.
    if (!page || !annot || annot->CountPoints() != 2)
        return false;
    PointF points[2];
    if (annot->GetPoints(points, 2) != 2)
        return false;
    page->PageToDevicePoint(points[0], first);
    page->PageToDevicePoint(points[1], second);
    return true;
}

bool CAnnotLineHandler::OnAnnot(IPage* page, IPD_Annot* annot, const QPoint& point)
{
    PointF at;
    page->DeviceToPagePoint(point, &at);
    return annot->HitTest(at.x, at.y) != 0;
}

int CAnnotLineHandler::HitTestHandle(IPage* page, IPD_Annot* annot, const QPoint& point, int* grip)
{
    if (grip)
        *grip = AnnotGrips::kNone;
    QPoint first, second;
    if (!annot || annot->GetSubtype() != PD_ANNOT_LINE || !EndPoints(page, annot, &first, &second))
        return 0;
    int found = AnnotGrips::kNone;
    // The ends go before the body, since their squares lie over the line; where the two squares
    // overlap, the start wins.
    if (HandleSquare(first).contains(point))
        found = kStartGrip;
    else if (HandleSquare(second).contains(point))
        found = kEndGrip;
    else if (OnAnnot(page, annot, point))
        found = AnnotGrips::kBody;
    if (grip)
        *grip = found;
    return found != AnnotGrips::kNone ? 1 : 0;
}

int CAnnotLineHandler::HitTest(IPage* page, IPD_Annot* annot, const QPoint& point)
{
    if (!page || !annot)
        return 0;
    QPoint first, second;
    // The end squares count only while the line is selected, because Draw shows them only then.
    if (page->IsObjectSelected(annot) && EndPoints(page, annot, &first, &second) &&
        (HandleSquare(first).contains(point) || HandleSquare(second).contains(point)))
        return 1;
    return OnAnnot(page, annot, point) ? 1 : 0;
}

int CAnnotLineHandler::Draw(IPD_Annot* annot, IPage* page, QPainter* painter)
{
    if (!page || !annot || !page->GetAnnotList())
        return 0;
    QPoint first, second;
    // An unselected line gets no feedback but still answers 1; 0 is kept for a missing page,
    // annotation or list.
    if (!page->IsObjectSelected(annot) || !EndPoints(page, annot, &first, &second))
        return 1;
    const QColor colour = FeedbackColour(annot, kFeedbackFallback);
    painter->save();
    painter->setPen(QPen(colour, 1));
    // The previews of all lines in the drag are painted here, not just this one's, in this line's
    // colour.
    for (const Outline& outline : m_outlines)
        painter->drawLine(outline.first, outline.second);
    painter->drawLine(first, second);
    DrawHandle(painter, first, colour);
    DrawHandle(painter, second, colour);
    painter->restore();
    return 1;
}

int CAnnotLineHandler::LineCursor(IPage* page, IPD_Annot* annot, const QPoint& point) const
{
    QPoint first, second;
    // Tested before the line itself, so near an end the arrow wins over the move cursor, in
    // squares 2 pixels larger on each side than those that take a press.
    if (EndPoints(page, annot, &first, &second) &&
        (HandleSquare(first, kCursorMargin).contains(point) || HandleSquare(second, kCursorMargin).contains(point)))
        return AnnotCursor::kArrow;
    if (OnAnnot(page, annot, point))
        return page->IsObjectSelected(annot) ? AnnotCursor::kMove : AnnotCursor::kArrow;
    return AnnotCursor::kArrow;
}

int CAnnotLineHandler::OnLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    if (EraserIsCurrent() || !page || !annot || !point)
        return 0;
    m_outlines.clear();
    HidePane();
    // Read before TakePress, which changes the selection. The cursor below is chosen before that
    // too, so a first press on an unselected line keeps the arrow until the next mouse move.
    const bool selected = page->IsObjectSelected(annot) != 0;
    m_pressed = true;
    m_pressPoint = m_lastPoint = *point;
    AnnotCursor::Set(page, LineCursor(page, annot, *point));
    return TakePress(page, annot, flags, selected, FocusRule::Always, *point);
}

int CAnnotLineHandler::OnLButtonUp(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    if (EraserIsCurrent())
        return 0;
    m_pressed = false;
    m_pressPoint = QPoint();
    m_outlines.clear();
    // A Ctrl press that took the line out of the selection fails this test, so no pane opens.
    if (point && IsLastSelected(page, annot))
        ShowActionPane(page, annot, *point);
    if (point && page && annot)
        AnnotCursor::Set(page, LineCursor(page, annot, *point));
    return 1;
}

int CAnnotLineHandler::OnLButtonDblClk(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* /*point*/)
{
    HidePane();
    ShowPopupNote(page, annot);
    return 1;
}

int CAnnotLineHandler::OnMouseMove(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    if (EraserIsCurrent() || !page || !annot || !point)
        return 0;
    AnnotCursor::Set(page, LineCursor(page, annot, *point));
    UpdatePopupLeader(page, annot, 1);
    m_lastPoint = *point;
    return 1;
}

void CAnnotLineHandler::SetCursorFor(IPage* page, IPD_Annot* annot, int grip, const QPoint& start,
                                     const QPoint& /*previous*/, const QPoint& current, int /*firstMove*/)
{
    QPoint first, second;
    if (grip == AnnotGrips::kNone || !EndPoints(page, annot, &first, &second))
        return;
    int cursor = AnnotCursor::kMove;
    if (grip == AnnotGrips::kBody) {
        // The offset counts from the drag's start, not the previous point, because EndPoints
        // returns the stored, unmoved ends: (10, 10) and (50, 30) dragged from (20, 15) to (25,
        // 25) preview at (15, 20) and (55, 40).
        first += current - start;
        second += current - start;
    } else if (grip == kStartGrip) {
        first = current;
        cursor = AnnotCursor::kArrow;
    } else if (grip == kEndGrip) {
        second = current;
        cursor = AnnotCursor::kArrow;
    }
    bool replaced = false;
    // An annotation keeps one outline, replaced on each move, so old positions do not pile up.
    for (Outline& outline : m_outlines)
        if (outline.annot == annot) {
            outline.first = first;
            outline.second = second;
            replaced = true;
        }
    if (!replaced)
        m_outlines.push_back({annot, first, second});
    AnnotCursor::Set(page, cursor);
    UpdatePopupLeader(page, annot, 0);
    RepaintView(page);
}

int CAnnotLineHandler::ApplyDrag(IPage* page, IPD_Annot* annot, int grip, const QPoint& start, const QPoint& end)
{
    // Done before the tests, so a refused drag drops its preview too.
    m_outlines.clear();
    if (!page || !annot || annot->CountPoints() != 2)
        return 0;
    // Taken before the change, to repaint the place the line leaves.
    const QRect oldBox = AnnotHelpers::DeviceRectOf(page, annot);
    PointF from, to;
    page->DeviceToPagePoint(start, &from);
    page->DeviceToPagePoint(end, &to);
    std::vector<PointF> points(2);
    annot->GetPoints(points.data(), 2);
    bool changed = false;
    if (grip == AnnotGrips::kBody) {
        const float dx = to.x - from.x, dy = to.y - from.y;
        // The drag is refused only when both offsets stay under the threshold; a long move along
        // one axis still counts.
        if (std::fabs(dx) < CAnnotBoxHandler::kMoveThreshold && std::fabs(dy) < CAnnotBoxHandler::kMoveThreshold)
            return 0;
        {
            CAnnotChange change(page, annot);
            annot->MoveBy(dx, dy);
        }
        if (CAnnotMoveUndo* record = AnnotUndo::Make<CAnnotMoveUndo>(page, annot)) {
            record->SetOffset(dx, dy);
            AnnotUndo::Add(page, record);
        }
        changed = true;
    } else if (grip == kStartGrip || grip == kEndGrip) {
        std::vector<PointF> moved = points;
        // The dragged end lands at the drop point itself and the other end stays; both sets of
        // points go to the undo record.
        moved[grip == kStartGrip ? 0 : 1] = to;
        if (CAnnotReshapeUndo* record = AnnotUndo::Make<CAnnotReshapeUndo>(page, annot)) {
            record->SetPoints(points, moved);
            AnnotUndo::Add(page, record);
        }
        CAnnotChange change(page, annot);
        annot->SetPoints(moved.data(), 2, 0);
        changed = true;
    }
    // A grip that is neither body nor end changes nothing, yet still repaints and answers 1.
    if (changed) {
        // The line was modified now: its modification date says so (its creation date stays),
        // and the document is marked, a move of the whole line as well as of an end point.
        annot->SetDate(MakePdfDateString().constData(), 0);
        MarkModified(page);
    }
    UpdatePopupLeader(page, annot, 1);
    RepaintArea(page, AnnotHelpers::Grown(oldBox, 5));
    RepaintArea(page, AnnotHelpers::Grown(AnnotHelpers::DeviceRectOf(page, annot), 10));
    return 1;
}

int CAnnotLineHandler::InvalidateDrag(IPage* page, IPD_Annot* annot, int /*grip*/, const QPoint& start,
                                      const QPoint& current)
{
    m_outlines.clear();
    // Nothing is written to the annotation here; the area repainted is its box moved by the drag.
    RepaintArea(page, AnnotHelpers::Grown(AnnotHelpers::DeviceRectOf(page, annot).translated(current - start), 5));
    return 1;
}
