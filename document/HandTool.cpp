#include "document/HandTool.h"

#include "app/IHost.h"

int CHandTool::Activate(int /*flag*/)
{
    return 1;
}

int CHandTool::OnLButtonDown(IPage* page, unsigned keyFlags, QPoint* point)
{
    if (!page)
        return 0;
    if (m_subTool && m_subTool->OnLButtonDown(page, keyFlags, point))
        return 1;
    m_pressPoint = m_lastDragPoint = point ? *point : QPoint();
    m_dragging = 1;
    return 1;
}

int CHandTool::OnLButtonUp(IPage* page, unsigned keyFlags, QPoint* point)
{
    if (m_subTool)
        m_subTool->OnLButtonUp(page, keyFlags, point);
    m_dragging = 0;
    return 1;
}

int CHandTool::OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point)
{
    if (m_subTool)
        m_subTool->OnLButtonDblClk(page, keyFlags, point);
    return 0;
}

int CHandTool::OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point)
{
    if (!page)
        return 0;
    if (m_subTool && m_subTool->IsCapturing())
        m_subTool->OnMouseMove(page, keyFlags, point);
    else if (m_dragging && point)
        m_lastDragPoint = *point;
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
    return (m_subTool && m_subTool->OnRButtonUp(page, keyFlags, point)) ? 1 : 0;
}

int CHandTool::OnMouseWheel(IPage* page, unsigned keyFlags, short delta, QPoint* point)
{
    return (m_subTool && m_subTool->OnMouseWheel(page, keyFlags, delta, point)) ? 1 : 0;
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
