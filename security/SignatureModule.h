#pragma once
// The built-in module "Signature": registers the signature-placing tool with the host.
#include "contracts/BuiltinModule.h"

class CSignatureModule : public CBuiltinModule {
public:
    CSignatureModule() : CBuiltinModule("Signature") {}
    void Init() override;
};

IModule* CreateSignatureModule(IHost* host);
