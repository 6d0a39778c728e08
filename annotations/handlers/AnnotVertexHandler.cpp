#include "annotations/handlers/AnnotVertexHandler.h"

#include <QPainter>

#include <cmath>

#include "annotations/AnnotChange.h"
#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotUndoSupport.h"
#include "annotations/handlers/AnnotBoxHandler.h"
#include "annotations/handlers/AnnotGrips.h"
#include "contracts/IPage.h"
#include "document/undo/AnnotMoveUndo.h"
#include "document/undo/AnnotReshapeUndo.h"
#include "engine/IPD_Annot.h"

namespace {

constexpr int kFeedbackFallback = 0x0000FF;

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

CAnnotVertexHandler::~CAnnotVertexHandler()
{
    for (auto& pending : m_pendingReshapes)
        pending.second->Release();
}

std::vector<PointF> CAnnotVertexHandler::Vertices(IPD_Annot* annot)
{
    const int count = annot ? annot->CountPoints() : 0;
    std::vector<PointF> points(size_t(std::max(count, 0)));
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
    int found = VertexGripAt(page, annot, point);
    if (found == AnnotGrips::kNone) {
        PointF at;
        page->DeviceToPagePoint(point, &at);
        const FloatRect r = annot->GetRect();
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
    const QColor colour = FeedbackColour(annot, kFeedbackFallback);
    painter->save();
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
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
    HidePane();
    const bool selected = page->IsObjectSelected(annot) != 0;
    m_pressed = true;
    m_pressPoint = m_lastPoint = *point;
    AnnotCursor::Set(page, VertexCursor(page, annot, *point, true));
    const bool removed = SelectOnPress(page, annot, flags, selected, FocusRule::Always);
    int grip = AnnotGrips::kNone;
    HitTestHandle(page, annot, *point, &grip);
    page->SetSpareValue1(grip);
    m_pressRect = AnnotHelpers::DeviceRectOf(page, annot);
    if (removed)
        RepaintArea(page, AnnotHelpers::Grown(m_pressRect, 10));
    else
        RepaintView(page);
    return 1;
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

int CAnnotVertexHandler::OnRButtonDown(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* /*point*/)
{
    HidePane();
    SelectOnRightPress(page, annot);
    return 1;
}

int CAnnotVertexHandler::OnRButtonUp(IPage* page, IPD_Annot* annot, unsigned /*flags*/, QPoint* point)
{
    if (point)
        RunContextMenu(page, annot, *point);
    return 1;
}

void CAnnotVertexHandler::SetCursorFor(IPage* page, IPD_Annot* annot, int grip, const QPoint& /*start*/,
                                       const QPoint& previous, const QPoint& current, int /*firstMove*/)
{
    if (grip == AnnotGrips::kNone || !page || !annot)
        return;
    PointF before, now;
    page->DeviceToPagePoint(previous, &before);
    page->DeviceToPagePoint(current, &now);
    if (grip == AnnotGrips::kBody) {
        const float dx = now.x - before.x, dy = now.y - before.y;
        if (UnderThreshold(dx, dy))
            return;
        {
            CAnnotChange change(page, annot);
            annot->MoveBy(dx, dy);
        }
        PointF& moved = m_movedBy[annot];
        moved.x += dx;
        moved.y += dy;
    } else {
        std::vector<PointF> vertices = Vertices(annot);
        const size_t index = size_t(grip - AnnotGrips::kFirstHandle);
        // With several shapes selected, a vertex another shape does not have is left alone.
        if (index >= vertices.size())
            return;
        // The old vertices are those before the first step of this drag.
        const std::vector<PointF>& original = m_dragStartVertices.try_emplace(annot, vertices).first->second;
        CAnnotReshapeUndo*& pending = m_pendingReshapes[annot];
        if (!pending)
            pending = AnnotUndo::Make<CAnnotReshapeUndo>(page, annot);
        std::vector<PointF> newVertices = vertices;
        newVertices[index] = now;
        {
            CAnnotChange change(page, annot);
            annot->SetPoints(newVertices.data(), int(newVertices.size()), 0);
        }
        if (pending)
            pending->SetPoints(original, newVertices);
    }
    MarkModified(page);
    AnnotCursor::Set(page, VertexCursor(page, annot, current, true));
    RepaintView(page);
}

int CAnnotVertexHandler::ApplyDrag(IPage* page, IPD_Annot* annot, int grip, const QPoint& /*start*/, const QPoint& end)
{
    if (!page || !annot)
        return 0;
    if (grip == AnnotGrips::kBody) {
        const auto moved = m_movedBy.find(annot);
        const PointF offset = moved != m_movedBy.end() ? moved->second : PointF{};
        if (moved != m_movedBy.end())
            m_movedBy.erase(moved);
        // The step records what the shape really moved, which is what undo must take back.
        if (UnderThreshold(offset.x, offset.y))
            return 0;
        if (CAnnotMoveUndo* record = AnnotUndo::Make<CAnnotMoveUndo>(page, annot)) {
            record->SetOffset(offset.x, offset.y);
            AnnotUndo::Add(page, record);
        }
    } else {
        const auto pending = m_pendingReshapes.find(annot);
        if (pending != m_pendingReshapes.end()) {
            AnnotUndo::Add(page, pending->second);
            m_pendingReshapes.erase(pending);
        }
        m_dragStartVertices.erase(annot);
    }
    AnnotCursor::Set(page, VertexCursor(page, annot, end, true));
    RepaintView(page);
    return 1;
}

int CAnnotVertexHandler::InvalidateDrag(IPage* page, IPD_Annot* annot, int /*grip*/, const QPoint& start,
                                        const QPoint& current)
{
    RepaintArea(page, AnnotHelpers::Grown(AnnotHelpers::DeviceRectOf(page, annot).translated(current - start), 5));
    return 1;
}
