#pragma once
// The built-in module "Signature": makes the "PlaceSign" tool and registers it with the host as
// tool, document listener and place-signature listener.
#include <memory>

#include "contracts/BuiltinModule.h"

class CPlaceSignTool;

class CSignatureModule : public CBuiltinModule {
public:
    CSignatureModule();
    ~CSignatureModule() override;
    void Init() override;
    CPlaceSignTool* Tool() const { return m_tool.get(); }

private:
    std::unique_ptr<CPlaceSignTool> m_tool;
};

IModule* CreateSignatureModule(IHost* host);
