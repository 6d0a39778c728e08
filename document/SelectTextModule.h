#pragma once
// The built-in module "SelectText": registers the text-selection tool with the host.
#include "app/BuiltinModule.h"

class CSelectTextModule : public CBuiltinModule {
public:
    CSelectTextModule() : CBuiltinModule("SelectText") {}
    void Init() override;
};

IModule* CreateSelectTextModule(IHost* host);
