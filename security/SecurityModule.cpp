#include "security/SecurityModule.h"

#include "contracts/IHost.h"
#include "security/SecurityCommands.h"

CSecurityModule::~CSecurityModule()
{
    delete m_commands;
}

void CSecurityModule::Init()
{
    if (m_commands || !Host())
        return;
    m_commands = new CSecurityCommands(Host());
    Host()->AddCommandHandler(m_commands);
}

IModule* CreateSecurityModule(IHost* host)
{
    IModule* module = new CSecurityModule;
    module->SetHost(host);
    return module;
}
