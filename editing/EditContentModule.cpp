#include "editing/EditContentModule.h"

void CEditContentModule::Init()
{
    // Its tools and handlers join the host when this subsystem is built.
}

IModule* CreateEditContentModule(IHost* host)
{
    IModule* module = new CEditContentModule;
    module->SetHost(host);
    return module;
}
