#include "annotations/tools/LineTool.h"

#include "annotations/AnnotChange.h"
#include "annotations/AnnotCursors.h"
#include "annotations/AnnotHelpers.h"
#include "contracts/CommandIds.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/view/ViewInputFlags.h"
#include "engine/IPD_Annot.h"

CLineTool::CLineTool(const CAnnotServices& services)
    : CAnnotToolBase(services, "Line", PD_ANNOT_LINE, cmd::kToolLine, AnnotCursor::kCross)
{
}

void CLineTool::Deactivate(ITool* next)
{
    HideFloatingPane();
    CAnnotToolBase::Deactivate(next);
}

int CLineTool::OnLButtonDown(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    if (!page || !page->GetDocument() || !point)
        return 0;
    m_capturing = true;
    m_pressed = true;
    m_pressPage = page;
    m_pressPoint = m_currentPoint = *point;
    HideFloatingPane();
    return 1;
}

void CLineTool::SetEnds(IPage* page, IPD_Annot* annot) const
{
    PointF ends[2];
    page->DeviceToPagePoint(m_pressPoint, &ends[0]);
    page->DeviceToPagePoint(m_currentPoint, &ends[1]);
    CAnnotChange change(page, annot);
    annot->SetPoints(ends, 2, 0);
}

int CLineTool::OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point)
{
    SetCursor(page);
    if (!m_pressPage || page != m_pressPage || !point)
        return 0;
    if (!m_pressed)
        return 1;
    if (AnnotHelpers::IsClick(*point, m_pressPoint)) {
        DropAnnotInProgress();
        return 1;
    }
    m_currentPoint = *point;
    if (keyFlags & ViewInput::kShift)
        m_currentPoint = AnnotHelpers::SnapTo45Degrees(m_pressPoint, m_currentPoint);
    if (!m_annot)
        m_annot = NewAnnot(EngineListOf(page), Recipe{});
    if (m_annot)
        SetEnds(page, m_annot);
    if (IPageView* view = page->GetView())
        view->Invalidate();
    return 1;
}

int CLineTool::OnLButtonUp(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    if (!m_pressPage || !m_pressed || !point || AnnotHelpers::IsClick(*point, m_pressPoint)) {
        // A line that came back to its start leaves nothing behind.
        DropAnnotInProgress();
        ResetPress();
        if (point && page)
            ShowPaneForSelectedAt(page, *point);
        return 0;
    }
    // A release over another page still ends the line the press began: its end is the pointer,
    // in the press page's coordinates (the page view's pixels are one plane).
    IPage* target = m_pressPage;
    IPD_Annot* annot = m_annot;
    if (annot) {
        SetEnds(target, annot);
        CommitAnnot(target, annot);
    }
    SelectAndReturn(target, annot, "Annot_Line", true);
    return 1;
}

int CLineTool::OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point)
{
    HideFloatingPane();
    return CAnnotToolBase::OnLButtonDblClk(page, keyFlags, point);
}

int CLineTool::OnMouseWheel(IPage* /*page*/, unsigned /*keyFlags*/, short /*delta*/, QPoint* /*point*/)
{
    HideFloatingPane();
    return 0;
}
