#include "annotations/tools/BoxShapeTool.h"

#include <QDateTime>

#include <algorithm>

#include "annotations/AnnotChange.h"
#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/view/ViewInputFlags.h"
#include "engine/IPD_Annot.h"

using AnnotHelpers::BottomEdge;
using AnnotHelpers::RightEdge;

CBoxShapeTool::CBoxShapeTool(const CAnnotServices& services, const char* name, int kind, unsigned paneCommand,
                             const char* handlerName, const Recipe& recipe)
    : CAnnotToolBase(services, name, kind, paneCommand, AnnotCursor::kCross),
      m_handlerName(handlerName),
      m_recipe(recipe)
{
}

void CBoxShapeTool::Deactivate(ITool* next)
{
    HideFloatingPane();
    CAnnotToolBase::Deactivate(next);
}

int CBoxShapeTool::OnLButtonDown(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    if (!page || !page->GetDocument() || !point)
        return 0;
    HideFloatingPane();
    m_capturing = true;
    m_pressed = true;
    m_pressPage = page;
    m_pressPoint = m_currentPoint = *point;
    return 1;
}

void CBoxShapeTool::SetGeometry(IPage* page, IPD_Annot* annot, const QRect& box)
{
    FloatRect area;
    page->DeviceToPageRect(box, &area);
    area = AnnotHelpers::NormalizedRect(area);
    const PointF corners[2] = {{area.left, area.bottom}, {area.right, area.top}};
    CAnnotChange change(page, annot);
    annot->SetPoints(corners, 2, 0);
}

int CBoxShapeTool::OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point)
{
    SetCursor(page);
    const int done = m_kind == PD_ANNOT_SQUARE ? 1 : 0;
    if (!m_pressPage || page != m_pressPage || !m_pressed || !point)
        return done;
    if (AnnotHelpers::IsClick(*point, m_pressPoint)) {
        DropAnnotInProgress();
        return 1;
    }
    // The shape stays on its page.
    QRect pageRect;
    page->GetRect(&pageRect);
    m_currentPoint = QPoint(std::clamp(point->x(), pageRect.x(), RightEdge(pageRect)),
                            std::clamp(point->y(), pageRect.y(), BottomEdge(pageRect)));
    QRect box = AnnotHelpers::RectFromEdges(
        std::min(m_pressPoint.x(), m_currentPoint.x()), std::min(m_pressPoint.y(), m_currentPoint.y()),
        std::max(m_pressPoint.x(), m_currentPoint.x()), std::max(m_pressPoint.y(), m_currentPoint.y()));
    if (keyFlags & ViewInput::kShift) {
        // A square from the box's top-left corner, whichever way the drag went.
        const int side = std::min(box.width(), box.height());
        if (box.width())
            box.setWidth(side);
        if (box.height())
            box.setHeight(side);
    }
    m_dragRect = box;
    if (m_annot)
        SetGeometry(page, m_annot, box);
    else if (!box.isEmpty() && (m_annot = NewAnnot(EngineListOf(page), m_recipe)))
        SetGeometry(page, m_annot, box);
    if (IPageView* view = page->GetView())
        view->Invalidate();
    return done;
}

int CBoxShapeTool::OnLButtonUp(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool toggleOff = m_lastRelease != 0 && now - m_lastRelease < kToggleMs;
    m_lastRelease = now;
    const bool click =
        !m_pressPage || !m_pressed || m_dragRect.isEmpty() || !point || AnnotHelpers::IsClick(*point, m_pressPoint);
    if (click) {
        // A shape that ended up empty leaves nothing behind on the page.
        DropAnnotInProgress();
        ResetPress();
        m_dragRect = QRect();
        if (point && page) {
            if (toggleOff) {
                HideFloatingPane();
                m_lastRelease = 0;
            } else {
                ShowPaneForSelectedAt(page, *point);
            }
        }
        return 0;
    }
    IPage* target = m_pressPage;
    IPD_Annot* annot = m_annot;
    if (annot) {
        SetGeometry(target, annot, m_dragRect);
        CommitAnnot(target, annot);
    }
    m_dragRect = QRect();
    SelectAndReturn(target, annot, m_handlerName, true);
    m_lastRelease = 0;
    return 1;
}

int CBoxShapeTool::OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point)
{
    HideFloatingPane();
    return CAnnotToolBase::OnLButtonDblClk(page, keyFlags, point);
}

int CBoxShapeTool::OnRButtonDown(IPage* page, unsigned keyFlags, QPoint* point)
{
    HideFloatingPane();
    return CAnnotToolBase::OnRButtonDown(page, keyFlags, point);
}

int CBoxShapeTool::OnMouseWheel(IPage* /*page*/, unsigned /*keyFlags*/, short /*delta*/, QPoint* /*point*/)
{
    HideFloatingPane();
    return 0;
}
