#include "conversion/ConversionModule.h"

#include "contracts/IHost.h"
#include "conversion/ConversionCommands.h"

CConversionModule::CConversionModule() : CBuiltinModule("Conversion")
{
}

CConversionModule::~CConversionModule() = default;

void CConversionModule::Init()
{
    if (m_commands || !Host())
        return;
    m_commands = std::make_unique<CConversionCommands>(Host());
    Host()->AddCommandHandler(m_commands.get());
}

IModule* CreateConversionModule(IHost* host)
{
    auto* module = new CConversionModule;
    module->SetHost(host);
    return module;
}
