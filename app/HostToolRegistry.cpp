#include "app/HostToolRegistry.h"

#include <cstring>

#include "contracts/HostNotices.h"

int CHostToolRegistry::SetCurrentTool(const char* name, int flag)
{
    ITool* tool = FindTool(name);
    return tool ? ActivateTool(tool, flag) : 0;
}

int CHostToolRegistry::ActivateTool(ITool* tool, int flag)
{
    if (!tool)
        return 0;
    if (tool == m_currentTool)
        return 1;
    // Code running inside Deactivate sees no current tool; the new tool is current inside Activate.
    ITool* previous = m_currentTool;
    m_currentTool = nullptr;
    if (previous)
        previous->Deactivate(tool);
    m_currentTool = tool;
    return tool->Activate(flag);
}

ITool* CHostToolRegistry::FindTool(const char* name)
{
    if (!name)
        return nullptr;
    for (ITool* tool : m_tools) {
        if (std::strcmp(tool->GetName(), name) == 0)
            return tool;
    }
    return nullptr;
}

void CHostToolRegistry::ResetTools(int value)
{
    HostNotices::Each(m_tools, [&](ITool* tool) { tool->DismissPopups(value); });
}

IObjectHandler* CHostToolRegistry::GetCurrentObjectHandler()
{
    return m_currentTool ? m_currentTool->GetObjectHandler() : nullptr;
}

void CHostToolRegistry::ReleaseDefaultTool()
{
    if (!m_defaultTool)
        return;
    m_defaultTool->Terminate();
    delete m_defaultTool;
    m_defaultTool = nullptr;
}

void CHostToolRegistry::ClearTools()
{
    m_tools.clear();
    m_currentTool = nullptr;
}
