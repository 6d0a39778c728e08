/*
 * Builds one annotation from a series of left presses. A press only records a vertex; the next
 * move over the same page creates the annotation, and each later move rewrites its points with the
 * pointer as a temporary last vertex. The double click writes the recorded vertices alone, commits
 * the annotation and empties the state for the next shape.
 */
#include "annotations/tools/VertexShapeTool.h"

#include "annotations/AnnotChange.h"
#include "annotations/AnnotCursors.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "engine/IPD_Annot.h"

CVertexShapeTool::CVertexShapeTool(const CAnnotServices& services, const char* name, int kind, unsigned paneCommand,
                                   const char* handlerName, const Recipe& recipe)
    : CAnnotToolBase(services, name, kind, paneCommand, AnnotCursor::kCross),
      m_handlerName(handlerName),
      m_recipe(recipe)
{
}

void CVertexShapeTool::Deactivate(ITool* next)
{
    // A shape not finished by a double click would stay on the page without undo, popup or
    // selection: it goes with the tool.
    DropAnnotInProgress();
    // OnLButtonDown takes a new page only while this list is empty, so leftover vertices would tie
    // the next shape to the old page.
    m_vertices.clear();
    m_capturing = false;
    CAnnotToolBase::Deactivate(next);
}

// Replaces the annotation's points as a whole, so each call needs the full list in device
// coordinates. The CAnnotChange object lives until the method returns and so spans SetPoints.
void CVertexShapeTool::SetVertices(IPage* page, IPD_Annot* annot, const std::vector<QPoint>& vertices) const
{
    std::vector<PointF> points;
    for (const QPoint& vertex : vertices) {
        PointF at;
        page->DeviceToPagePoint(vertex, &at);
        points.push_back(at);
    }
    CAnnotChange change(page, annot);
    annot->SetPoints(points.data(), int(points.size()), 0);
}

int CVertexShapeTool::OnLButtonDown(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    if (!page || !page->GetDocument() || !point)
        return 0;
    // The shape belongs to the page of its first vertex.
    if (m_vertices.empty())
        m_pressPage = page;
    m_capturing = true;
    m_pressed = true;
    m_vertices.push_back(*point);
    return 1;
}

int CVertexShapeTool::OnLButtonUp(IPage* /*page*/, unsigned /*keyFlags*/, QPoint* /*point*/)
{
    return (m_pressPage && m_pressed) ? 1 : 0;
}

int CVertexShapeTool::OnMouseMove(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    SetCursor(page);
    if (!m_pressPage || page != m_pressPage || !point || m_vertices.empty())
        return 0;
    // The pointer goes into a copy: with two recorded vertices the preview has three points, while
    // m_vertices keeps two.
    std::vector<QPoint> shape = m_vertices;
    shape.push_back(*point);
    // Creation waits for the first move, so a press alone makes no annotation.
    if (!m_annot)
        m_annot = NewAnnot(EngineListOf(page), m_recipe);
    if (m_annot)
        SetVertices(page, m_annot, shape);
    if (IPageView* view = page->GetView())
        view->Invalidate();
    return 1;
}

int CVertexShapeTool::OnLButtonDblClk(IPage* /*page*/, unsigned /*keyFlags*/, QPoint* /*point*/)
{
    if (!m_pressPage)
        return 0;
    IPage* target = m_pressPage;
    IPD_Annot* annot = m_annot;
    // The double click adds no vertex of its own. After presses at A and B and a move to C, the
    // preview A, B, C is cut back to A, B.
    if (annot && m_vertices.size() >= 2) {
        SetVertices(target, annot, m_vertices);
        CommitAnnot(target, annot);
    } else if (annot) {
        // One vertex is no shape.
        DropAnnotInProgress();
        annot = nullptr;
    }
    m_vertices.clear();
    // Cleared before SelectAndReturn: should that call lead to Deactivate, the committed
    // annotation must no longer count as the one in progress.
    m_annot = nullptr;
    SelectAndReturn(target, annot, m_handlerName, true);
    m_pressPage = nullptr;
    return 1;
}
