#pragma once
// The host's tools: the registry, the current tool, and the default tool the host owns from
// start-up to shut-down.

#include <QList>

#include "contracts/IHostTools.h"

class CHostToolRegistry : public virtual IHostTools {
public:
    void AddTool(ITool* tool) override { m_tools.append(tool); }
    ITool* GetCurrentTool() override { return m_currentTool; }
    int SetCurrentTool(const char* name, int flag) override;
    int ActivateTool(ITool* tool, int flag) override;
    ITool* FindTool(const char* name) override;
    void ResetTools(int value) override;
    IObjectHandler* GetCurrentObjectHandler() override;

    // The default "Hand" tool, owned by the host from start-up to Shutdown.
    void AdoptDefaultTool(ITool* tool) { m_defaultTool = tool; }

protected:
    void ClearCurrentTool() { m_currentTool = nullptr; }
    // Terminates and deletes the default tool.
    void ReleaseDefaultTool();
    // Empties the registry; no tool is current afterwards.
    void ClearTools();

private:
    QList<ITool*> m_tools;
    ITool* m_currentTool = nullptr;
    ITool* m_defaultTool = nullptr;
};
