#pragma once
// The built-in module "module_annotation": creates the fourteen annotation tools, the thirteen
// per-kind annotation handlers and the "Annot" object handler, registers them with the host in
// a fixed order, and keeps them (with the per-kind defaults) until it is released.
#include <memory>
#include <vector>

#include "annotations/AnnotServices.h"
#include "contracts/BuiltinModule.h"

class CAnnotPanes;
class CAnnotSettings;
class IAnnotHandler;
class IObjectHandler;
class ITool;

class CAnnotModule : public CBuiltinModule {
public:
    CAnnotModule();
    ~CAnnotModule() override;

    void Init() override;

    // The per-kind defaults; made at initialisation.
    CAnnotSettings* Settings() const { return m_settings.get(); }
    // The popup notes and the floating panes; made at initialisation.
    CAnnotPanes* Panes() const { return m_panes.get(); }

private:
    void AddTool(std::unique_ptr<ITool> tool);
    void AddHandler(std::unique_ptr<IAnnotHandler> handler);

    std::unique_ptr<CAnnotSettings> m_settings;
    std::unique_ptr<CAnnotPanes> m_panes;
    CAnnotServices m_services;
    // In the order of their creation, which is the order in which they are deleted.
    std::vector<std::unique_ptr<ITool>> m_tools;
    std::vector<std::unique_ptr<IAnnotHandler>> m_handlers;
    std::unique_ptr<IObjectHandler> m_objectHandler;
};

IModule* CreateAnnotModule(IHost* host);
