#pragma once
// The host's role of keeping the tools: the registry, the current tool and its object handler.
// Tools are found by name compared exactly; the registry keeps insertion order.

#include "contracts/PluginInterfaces.h"

class IHostTools {
public:
    virtual void AddTool(ITool* tool) = 0;
    virtual ITool* GetCurrentTool() = 0;
    virtual int SetCurrentTool(const char* name, int flag) = 0;
    virtual int ActivateTool(ITool* tool, int flag) = 0;
    virtual ITool* FindTool(const char* name) = 0;
    // Every tool's DismissPopups, in registry order.
    virtual void ResetTools(int value) = 0;
    // The current tool's object handler; null when there is no current tool.
    virtual IObjectHandler* GetCurrentObjectHandler() = 0;

protected:
    virtual ~IHostTools() = default;
};
