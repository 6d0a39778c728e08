#include "pages/PageOrganiseModule.h"

#include "contracts/IHost.h"
#include "pages/PageOrganiseCommands.h"

CPageOrganiseModule::CPageOrganiseModule() : CBuiltinModule("PageOrganise")
{
}

CPageOrganiseModule::~CPageOrganiseModule() = default;

void CPageOrganiseModule::Init()
{
    if (m_commands || !Host())
        return;
    m_commands = std::make_unique<CPageOrganiseCommands>();
    Host()->AddCommandHandler(m_commands.get());
}

IModule* CreatePageOrganiseModule(IHost* host)
{
    auto* module = new CPageOrganiseModule;
    module->SetHost(host);
    return module;
}
