#include "security/SignatureModule.h"

#include "contracts/IHost.h"
#include "security/PlaceSignTool.h"

CSignatureModule::CSignatureModule() : CBuiltinModule("Signature") {}

CSignatureModule::~CSignatureModule() = default;

void CSignatureModule::Init()
{
    m_tool = std::make_unique<CPlaceSignTool>();
    m_tool->SetHost(Host());
    Host()->AddTool(m_tool.get());
    Host()->AddDocumentListener(m_tool.get());
    Host()->AddPlaceSignListener(m_tool.get());
}

IModule* CreateSignatureModule(IHost* host)
{
    IModule* module = new CSignatureModule;
    module->SetHost(host);
    return module;
}
