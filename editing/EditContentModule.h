#pragma once
// The built-in module "EditContent": registers the paragraph-editing and add-image tools with the host.
#include "contracts/BuiltinModule.h"

class CEditContentModule : public CBuiltinModule {
public:
    CEditContentModule() : CBuiltinModule("EditContent") {}
    void Init() override;
};

IModule* CreateEditContentModule(IHost* host);
