#pragma once
// The page-organising module: contributes the crop command to every document tab.
#include <memory>

#include "contracts/BuiltinModule.h"

class CPageOrganiseCommands;

class CPageOrganiseModule : public CBuiltinModule {
public:
    CPageOrganiseModule();
    ~CPageOrganiseModule() override;
    void Init() override;

private:
    std::unique_ptr<CPageOrganiseCommands> m_commands;
};

IModule* CreatePageOrganiseModule(IHost* host);
