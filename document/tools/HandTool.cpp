/*
 * Splits the mouse between scrolling the page and selecting text. A press decides which: over text
 * it goes to the sub-tool, elsewhere it starts a drag, and the release follows that choice through
 * m_subTool and m_dragging. The sub-tool stays set after the release, so that copy, right-clicks
 * and selection commands still reach it, until a press off text drops it or Terminate clears it.
 */
#include "document/tools/HandTool.h"

#include <QWidget>

#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "engine/IPD_TextPage.h"

bool CHandTool::IsOverText(IPage* page, const QPoint& point)
{
    IPD_TextPage* textPage = page ? page->GetTextPage() : nullptr;
    if (!textPage)
        return false;
    PointF pagePoint{-1, -1};
    page->DeviceToPagePoint(point, &pagePoint);
    // A negative index means that no character lies within the tolerance.
    return textPage->GetCharIndexAtPos(pagePoint, kTextTolerance, kTextTolerance) >= 0;
}

void CHandTool::SetCursor(IPage* page, Qt::CursorShape shape)
{
    m_cursor = shape;
    IPageView* view = page ? page->GetView() : nullptr;
    if (QWidget* window = view ? view->GetWindow() : nullptr)
        window->setCursor(shape);
}

int CHandTool::Activate(int /*flag*/)
{
    // No page is at hand here, so only the remembered shape changes; later moves set the window's
    // cursor.
    m_cursor = Qt::OpenHandCursor;
    return 1;
}

int CHandTool::OnLButtonDown(IPage* page, unsigned keyFlags, QPoint* point)
{
    if (!page || !point)
        return 0;
    m_pressPoint = *point;
    if (IsOverText(page, *point)) {
        // Looked up once and kept for later presses; the press is answered 1 even when no such
        // tool is found.
        if (!m_subTool && m_host)
            m_subTool = m_host->FindTool("SelectText");
        if (m_subTool)
            m_subTool->OnLButtonDown(page, keyFlags, point);
        return 1;
    }
    if (m_subTool) {
        // The sub-tool clears the text selection on a press away from text.
        m_subTool->OnLButtonDown(page, keyFlags, point);
        // Dropped only after it saw the press. Were it still set, OnLButtonUp would forward the
        // release and not reach EndDrag.
        m_subTool = nullptr;
    }
    m_dragging = 1;
    SetCursor(page, Qt::ClosedHandCursor);
    m_lastDragPoint = *point;
    return 1;
}

int CHandTool::OnLButtonUp(IPage* page, unsigned keyFlags, QPoint* point)
{
    if (m_subTool)
        m_subTool->OnLButtonUp(page, keyFlags, point);
    else
        EndDrag(page);
    return 1;
}

void CHandTool::EndDrag(IPage* page)
{
    // The pointer grab of the drag ends with the button's release.
    if (m_dragging) {
        SetCursor(page, Qt::OpenHandCursor);
        m_dragging = 0;
    }
}

int CHandTool::OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point)
{
    // Answers 0 even when the sub-tool took it, so that the object handlers get it as well.
    if (page && point && m_subTool && IsOverText(page, *point))
        m_subTool->OnLButtonDblClk(page, keyFlags, point);
    return 0;
}

int CHandTool::OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point)
{
    if (!page || !point)
        return 0;
    // Comes before the text test so that a selection being dragged keeps getting moves when the
    // pointer leaves the text.
    if (m_subTool && m_subTool->IsCapturing()) {
        m_subTool->OnMouseMove(page, keyFlags, point);
    } else if (IsOverText(page, *point)) {
        // Over text the drag pauses; the next move off text scrolls by the whole distance.
        SetCursor(page, Qt::IBeamCursor);
    } else if (m_dragging) {
        SetCursor(page, Qt::ClosedHandCursor);
        if (IPageView* view = page->GetView())
            view->DragScroll(point->x(), point->y(), m_lastDragPoint.x(), m_lastDragPoint.y());
        // Makes the next step start here: a press at y 100 and moves to 110 and 125 scroll from
        // 100 to 110, then from 110 to 125.
        m_lastDragPoint = *point;
    } else {
        SetCursor(page, Qt::OpenHandCursor);
    }
    return 1;
}

int CHandTool::OnRButtonDown(IPage* page, unsigned keyFlags, QPoint* point)
{
    if (!page)
        return 0;
    if (m_subTool)
        m_subTool->OnRButtonDown(page, keyFlags, point);
    return 1;
}

int CHandTool::OnRButtonUp(IPage* page, unsigned keyFlags, QPoint* point)
{
    // Turns any non-zero answer into 1; without a sub-tool the release counts as not handled.
    return (m_subTool && m_subTool->OnRButtonUp(page, keyFlags, point)) ? 1 : 0;
}

int CHandTool::OnMouseWheel(IPage* page, unsigned keyFlags, short delta, QPoint* point)
{
    // The sub-tool has first refusal of the wheel; otherwise 0 leaves it to the caller.
    if (m_subTool && m_subTool->OnMouseWheel(page, keyFlags, delta, point))
        return 1;
    SetCursor(page, Qt::OpenHandCursor);
    return 0;
}

int CHandTool::IsCapturing()
{
    return m_subTool ? m_subTool->IsCapturing() : m_dragging;
}

IObjectHandler* CHandTool::GetObjectHandler()
{
    return m_host ? m_host->FindObjectHandler(QStringLiteral("Base")) : nullptr;
}

int CHandTool::Copy(IPage* page)
{
    return m_subTool ? m_subTool->Copy(page) : 0;
}

int CHandTool::ExecSelectionCommand(IPage* page, unsigned commandId)
{
    return m_subTool ? m_subTool->ExecSelectionCommand(page, commandId) : 0;
}

void CHandTool::DismissPopups(int value)
{
    if (m_subTool)
        m_subTool->DismissPopups(value);
}
