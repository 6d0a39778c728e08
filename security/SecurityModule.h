#pragma once
// The built-in module "Security": the document tab's password, protection-removal and
// document-properties commands.
#include "contracts/BuiltinModule.h"

class CSecurityCommands;

class CSecurityModule : public CBuiltinModule {
public:
    CSecurityModule() : CBuiltinModule("Security") {}
    ~CSecurityModule() override;
    void Init() override;

private:
    CSecurityCommands* m_commands = nullptr;
};

IModule* CreateSecurityModule(IHost* host);
