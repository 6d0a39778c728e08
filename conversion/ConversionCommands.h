#pragma once
// The document tab's conversion and batch commands that this subsystem carries out.
#include "contracts/ICommandHandler.h"

class IHost;

class CConversionCommands : public ICommandHandler {
public:
    explicit CConversionCommands(IHost* host) : m_host(host) {}
    bool ExecuteCommand(IDocument* document, unsigned commandId) override;
    bool UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked) override;

private:
    IHost* m_host;
};
