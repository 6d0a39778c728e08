#include "document/SelectTextModule.h"

void CSelectTextModule::Init()
{
    // Its tools and handlers join the host when this subsystem is built.
}

IModule* CreateSelectTextModule(IHost* host)
{
    IModule* module = new CSelectTextModule;
    module->SetHost(host);
    return module;
}
