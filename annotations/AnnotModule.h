#pragma once
// The built-in module "module_annotation": registers the annotation tools and handlers with the host.
#include "contracts/BuiltinModule.h"

class CAnnotModule : public CBuiltinModule {
public:
    CAnnotModule() : CBuiltinModule("module_annotation") {}
    void Init() override;
};

IModule* CreateAnnotModule(IHost* host);
