#include "security/SignatureModule.h"

void CSignatureModule::Init()
{
    // Its tools and handlers join the host when this subsystem is built.
}

IModule* CreateSignatureModule(IHost* host)
{
    IModule* module = new CSignatureModule;
    module->SetHost(host);
    return module;
}
