#include "annotations/AnnotModule.h"

void CAnnotModule::Init()
{
    // Its tools and handlers join the host when this subsystem is built.
}

IModule* CreateAnnotModule(IHost* host)
{
    IModule* module = new CAnnotModule;
    module->SetHost(host);
    return module;
}
