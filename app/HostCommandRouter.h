#pragma once
// The host's commands: the handlers and panes modules contribute to every document tab, and the
// routing of a command through those handlers. The bare host has no main frame, so a command's
// drop-down has nowhere to show.

#include <QList>

#include "contracts/IHostCommands.h"

class CHostCommandRouter : public virtual IHostCommands {
public:
    void SetCommandPopup(unsigned commandId, QWidget* popup) override;

    void AddCommandHandler(ICommandHandler* handler) override { m_commandHandlers.append(handler); }
    int GetCommandHandlerCount() override { return int(m_commandHandlers.size()); }
    ICommandHandler* GetCommandHandler(int index) override { return m_commandHandlers.value(index); }
    void AddPaneProvider(IPaneProvider* provider) override { m_paneProviders.append(provider); }
    int GetPaneProviderCount() override { return int(m_paneProviders.size()); }
    IPaneProvider* GetPaneProvider(int index) override { return m_paneProviders.value(index); }

    bool RouteCommand(IDocument* document, unsigned commandId) override;
    bool RouteCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked) override;

private:
    QList<ICommandHandler*> m_commandHandlers;
    QList<IPaneProvider*> m_paneProviders;
};
