#pragma once
// The navigation module: contributes the navigation panel to every document tab and the page
// organiser to page mode, both through the host's pane registry.
#include <memory>

#include "contracts/BuiltinModule.h"

class IPaneProvider;

class CNavigationModule : public CBuiltinModule {
public:
    CNavigationModule();
    ~CNavigationModule() override;
    void Init() override;

private:
    std::unique_ptr<IPaneProvider> m_panel;
    std::unique_ptr<IPaneProvider> m_organizer;
};

IModule* CreateNavigationModule(IHost* host);
