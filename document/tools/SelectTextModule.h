#pragma once
// The built-in module "SelectText": creates the text-selection tool, registers it with the host
// and owns it until the module is released.
#include "contracts/BuiltinModule.h"

class CSelectTextTool;

class CSelectTextModule : public CBuiltinModule {
public:
    CSelectTextModule() : CBuiltinModule("SelectText") {}
    ~CSelectTextModule() override;
    void Init() override;

    CSelectTextTool* Tool() const { return m_tool; }

private:
    CSelectTextTool* m_tool = nullptr;
};

IModule* CreateSelectTextModule(IHost* host);
