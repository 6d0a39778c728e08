#pragma once
// The conversion module: contributes the conversion, compression, merge and mail commands to
// every document tab.
#include <memory>

#include "contracts/BuiltinModule.h"

class CConversionCommands;

class CConversionModule : public CBuiltinModule {
public:
    CConversionModule();
    ~CConversionModule() override;
    void Init() override;

private:
    std::unique_ptr<CConversionCommands> m_commands;
};

IModule* CreateConversionModule(IHost* host);
