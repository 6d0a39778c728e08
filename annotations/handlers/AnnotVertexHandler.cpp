/*
 * Selects polygons and polylines and lets them be dragged as a whole or vertex by vertex. Unlike a
 * note, the shape really changes on each drag step in SetCursorFor, which collects the undo
 * records in m_pending, one entry per annotation. ApplyDrag hands the finished entry to the undo
 * manager, so a drag of many steps becomes one undo step. Entries that never reached ApplyDrag are
 * settled by FlushPending at the next press, or released by the destructor.
 */
#include "annotations/handlers/AnnotVertexHandler.h"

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
#include "contracts/IUndoManager.h"
#include "document/undo/AnnotMoveUndo.h"
#include "document/undo/AnnotReshapeUndo.h"
#include "engine/IPD_Annot.h"

namespace {

constexpr int kVertexFeedbackFallback = 0x0000FF;

// Both axes must be below the threshold. A distance of exactly the threshold already counts as a
// move.
bool UnderThreshold(float dx, float dy)
{
    return std::fabs(dx) < CAnnotBoxHandler::kMoveThreshold && std::fabs(dy) < CAnnotBoxHandler::kMoveThreshold;
}

}  // namespace

CAnnotVertexHandler::CAnnotVertexHandler(const CAnnotServices& services, int kind, const char* operationName,
                                         bool closed)
    : CAnnotHandlerBase(services, kind, operationName), m_closed(closed)
{
}

// Records still pending belong to this handler, so they are released, not added to any undo
// manager.
CAnnotVertexHandler::~CAnnotVertexHandler()
{
    for (auto& entry : m_pending)
        Finish(entry.second, false);
}

// Settles the ownership of both records: each goes to the undo manager or is released. Clearing
// the pointers afterwards makes a second call harmless.
void CAnnotVertexHandler::Finish(PendingDrag& pending, bool keep)
{
    // With keep false the document is not dereferenced, which matters because it may already be
    // closed.
    IUndoManager* undo = (keep && pending.document) ? pending.document->GetUndoManager() : nullptr;
    for (IUndoItem* record : {static_cast<IUndoItem*>(pending.reshape), static_cast<IUndoItem*>(pending.move)}) {
        if (!record)
            continue;
        if (undo)
            undo->Add(record);
        else
            record->Release();
    }
    pending.reshape = nullptr;
    pending.move = nullptr;
}

void CAnnotVertexHandler::FlushPending(IDocument* document)
{
    // Only the records of the document pressed in now are kept: another document may have
    // closed since.
    for (auto& entry : m_pending) {
        PendingDrag& pending = entry.second;
        // An entry without a move record passes, so a pure vertex drag is kept. A move is judged
        // by its sum: counted steps of +3 and -3 leave 0, so there is nothing to undo and the
        // record is released.
        const bool moved = !pending.move || !UnderThreshold(pending.moved.x, pending.moved.y);
        Finish(pending, pending.document == document && moved);
    }
    m_pending.clear();
}

// Returns the vertices in page coordinates, or an empty vector for a null annotation or a count of
// zero or less.
std::vector<PointF> CAnnotVertexHandler::Vertices(IPD_Annot* annot)
{
    const int count = annot ? annot->CountPoints() : 0;
    std::vector<PointF> points(size_t(std::max(count, 0)));
    // Cut to the number really delivered: with a count of 5 and a result of 4, four points remain,
    // and a negative result leaves none.
    if (count > 0)
        points.resize(size_t(std::max(annot->GetPoints(points.data(), count), 0)));
    return points;
}

std::vector<QPoint> CAnnotVertexHandler::DeviceVertices(IPage* page, IPD_Annot* annot)
{
    std::vector<QPoint> device;
    for (const PointF& vertex : Vertices(annot)) {
        QPoint at;
        page->PageToDevicePoint(vertex, &at);
        device.push_back(at);
    }
    return device;
}

// Encodes the vertex index in the grip: vertex 2 gives kFirstHandle + 2, and SetCursorFor
// subtracts kFirstHandle to get 2 back. Where handles overlap, the lower index wins.
int CAnnotVertexHandler::VertexGripAt(IPage* page, IPD_Annot* annot, const QPoint& point)
{
    const std::vector<QPoint> vertices = DeviceVertices(page, annot);
    for (size_t i = 0; i < vertices.size(); ++i)
        if (HandleSquare(vertices[i]).contains(point))
            return AnnotGrips::kFirstHandle + int(i);
    return AnnotGrips::kNone;
}

int CAnnotVertexHandler::HitTestHandle(IPage* page, IPD_Annot* annot, const QPoint& point, int* grip)
{
    if (!page || !annot)
        return 0;
    // Vertices are tried first, because a handle inside the rectangle would otherwise be taken for
    // the body.
    int found = VertexGripAt(page, annot, point);
    if (found == AnnotGrips::kNone) {
        PointF at;
        page->DeviceToPagePoint(point, &at);
        const FloatRect r = annot->GetRect();
        // In page space y grows upwards, so bottom is the smaller value. Edges count: with left
        // 10, bottom 20, right 110 and top 70, the point (110, 20) is on the body and (111, 20) is
        // not.
        if (at.x >= r.left && at.x <= r.right && at.y >= r.bottom && at.y <= r.top)
            found = AnnotGrips::kBody;
    }
    if (grip)
        *grip = found;
    return found != AnnotGrips::kNone ? 1 : 0;
}

int CAnnotVertexHandler::HitTest(IPage* page, IPD_Annot* annot, const QPoint& point)
{
    if (!page || !annot)
        return 0;
    // Handles are drawn only on a selected shape, so only then do they count. They reach beyond
    // the outline, where the engine's test alone could miss them.
    if (page->IsObjectSelected(annot) && VertexGripAt(page, annot, point) != AnnotGrips::kNone)
        return 1;
    PointF at;
    page->DeviceToPagePoint(point, &at);
    return annot->HitTest(at.x, at.y);
}

int CAnnotVertexHandler::Draw(IPD_Annot* annot, IPage* page, QPainter* painter)
{
    if (!page || !annot || !page->GetAnnotList())
        return 0;
    if (!page->IsObjectSelected(annot))
        return 1;
    const std::vector<QPoint> vertices = DeviceVertices(page, annot);
    const QColor colour = FeedbackColour(annot, kVertexFeedbackFallback);
    painter->save();
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
    // drawPolygon joins the last vertex to the first, drawPolyline does not. The empty brush set
    // above keeps the polygon from being filled.
    if (m_closed)
        painter->drawPolygon(vertices.data(), int(vertices.size()));
    else
        painter->drawPolyline(vertices.data(), int(vertices.size()));
    for (const QPoint& vertex : vertices)
        DrawHandle(painter, vertex, colour);
    painter->restore();
    return 1;
}

int CAnnotVertexHandler::VertexCursor(IPage* page, IPD_Annot* annot, const QPoint& point, bool selected) const
{
    if (VertexGripAt(page, annot, point) != AnnotGrips::kNone)
        return AnnotCursor::kArrow;
    return selected ? AnnotCursor::kMove : AnnotCursor::kArrow;
}

int CAnnotVertexHandler::OnLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    if (EraserIsCurrent() || !page || !annot || !point)
        return 0;
    // Has to come before the first step of a new drag, which would otherwise go on adding to an
    // old entry for the same shape.
    FlushPending(page->GetDocument());
    HidePane();
    const bool selected = page->IsObjectSelected(annot) != 0;
    m_pressed = true;
    m_pressPoint = m_lastPoint = *point;
    AnnotCursor::Set(page, VertexCursor(page, annot, *point, true));
    return TakePress(page, annot, flags, selected, FocusRule::Always, *point);
}

int CAnnotVertexHandler::OnLButtonUp(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    if (EraserIsCurrent())
        return 0;
    m_pressed = false;
    m_pressPoint = QPoint();
    if (point && IsLastSelected(page, annot))
        ShowActionPane(page, annot, *point);
    return 1;
}

int CAnnotVertexHandler::OnLButtonDblClk(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* /*point*/)
{
    HidePane();
    ShowPopupNote(page, annot);
    return 1;
}

int CAnnotVertexHandler::OnMouseMove(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    if (EraserIsCurrent() || !page || !annot || !point)
        return 0;
    AnnotCursor::Set(page, VertexCursor(page, annot, *point, page->IsObjectSelected(annot)));
    m_lastPoint = *point;
    return 1;
}

// Carries out one drag step on the shape itself, from the previous pointer position to the current
// one, and brings the pending undo record up to date.
void CAnnotVertexHandler::SetCursorFor(IPage* page, IPD_Annot* annot, int grip, const QPoint& /*start*/,
                                       const QPoint& previous, const QPoint& current, int /*firstMove*/)
{
    if (grip == AnnotGrips::kNone || !page || !annot)
        return;
    PointF before, now;
    page->DeviceToPagePoint(previous, &before);
    page->DeviceToPagePoint(current, &now);
    // Creates the entry on the first step, even if that step turns out too small and leaves it
    // without a record.
    PendingDrag& pending = m_pending[annot];
    pending.document = page->GetDocument();
    if (grip == AnnotGrips::kBody) {
        const float dx = now.x - before.x, dy = now.y - before.y;
        // A skipped step is not added to the sum either, so pending.moved stays equal to what the
        // shape really moved.
        if (UnderThreshold(dx, dy))
            return;
        {
            CAnnotChange change(page, annot);
            annot->MoveBy(dx, dy);
        }
        if (!pending.move)
            pending.move = AnnotUndo::Make<CAnnotMoveUndo>(page, annot);
        pending.moved.x += dx;
        pending.moved.y += dy;
        // The one record is overwritten with the running sum: steps of (3, 0) and (4, -2) leave an
        // offset of (7, -2).
        if (pending.move)
            pending.move->SetOffset(pending.moved.x, pending.moved.y);
    } else {
        std::vector<PointF> vertices = Vertices(annot);
        // A grip below kFirstHandle would wrap to a huge index and be turned away by the range
        // check below.
        const size_t index = size_t(grip - AnnotGrips::kFirstHandle);
        // With several shapes selected, a vertex another shape does not have is left alone.
        if (index >= vertices.size())
            return;
        // The old vertices are those before the first step of this drag.
        if (!pending.reshape) {
            pending.reshape = AnnotUndo::Make<CAnnotReshapeUndo>(page, annot);
            pending.original = vertices;
        }
        std::vector<PointF> newVertices = vertices;
        // The vertex jumps to the pointer and is not shifted by a distance, so small steps need no
        // threshold here.
        newVertices[index] = now;
        {
            CAnnotChange change(page, annot);
            annot->SetPoints(newVertices.data(), int(newVertices.size()), 0);
        }
        // Pairs the vertices from before the drag with the newest ones, so undo goes back over all
        // steps at once.
        if (pending.reshape)
            pending.reshape->SetPoints(pending.original, newVertices);
    }
    MarkModified(page);
    AnnotCursor::Set(page, VertexCursor(page, annot, current, true));
    RepaintView(page);
}

// The shape already has its final form here, so this only settles the undo records. It returns 0
// when no step was recorded or a body drag came to nothing.
int CAnnotVertexHandler::ApplyDrag(IPage* page, IPD_Annot* annot, int grip, const QPoint& /*start*/, const QPoint& end)
{
    if (!page || !annot)
        return 0;
    const auto found = m_pending.find(annot);
    if (found == m_pending.end())
        return 0;
    // Copied out and erased before the records are settled, so FlushPending cannot come across
    // them again.
    PendingDrag pending = found->second;
    m_pending.erase(found);
    // A move records what the shape really moved, which is what undo must take back.
    const bool moved = pending.move && !UnderThreshold(pending.moved.x, pending.moved.y);
    // A body drag is kept only if it really moved the shape; a vertex drag is kept in any case.
    Finish(pending, grip == AnnotGrips::kBody ? moved : true);
    if (grip == AnnotGrips::kBody && !moved)
        return 0;
    AnnotCursor::Set(page, VertexCursor(page, annot, end, true));
    RepaintView(page);
    return 1;
}

// Only asks for a repaint; the pending entry stays until ApplyDrag or the next press.
int CAnnotVertexHandler::InvalidateDrag(IPage* page, IPD_Annot* annot, int /*grip*/, const QPoint& start,
                                        const QPoint& current)
{
    RepaintArea(page, AnnotHelpers::Grown(AnnotHelpers::DeviceRectOf(page, annot).translated(current - start), 5));
    return 1;
}
