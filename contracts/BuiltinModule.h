#pragma once
// Common ground of the four built-in modules: a name, the host, and deletion through Release.
#include "contracts/PluginInterfaces.h"

class CBuiltinModule : public IModule {
public:
    explicit CBuiltinModule(const char* name) : m_name(name) {}
    const char* GetName() override { return m_name; }
    void SetHost(IHost* host) override { m_host = host; }
    void Release() override { delete this; }

protected:
    IHost* Host() const { return m_host; }

private:
    const char* m_name;
    IHost* m_host = nullptr;
};

// A module factory of the start-up table: makes the module and gives it the host.
using ModuleFactory = IModule* (*)(IHost* host);
