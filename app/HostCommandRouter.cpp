#include "app/HostCommandRouter.h"

#include "contracts/ICommandHandler.h"

void CHostCommandRouter::SetCommandPopup(unsigned /*commandId*/, QWidget* /*popup*/)
{
    // The bare host has no main frame with a tool pane to show the popup in.
}

bool CHostCommandRouter::RouteCommand(IDocument* document, unsigned commandId)
{
    const QList<ICommandHandler*> handlers = m_commandHandlers;
    for (ICommandHandler* handler : handlers)
        if (handler->ExecuteCommand(document, commandId))
            return true;
    return false;
}

bool CHostCommandRouter::RouteCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked)
{
    for (ICommandHandler* handler : m_commandHandlers)
        if (handler->UpdateCommandState(document, commandId, enabled, checked))
            return true;
    return false;
}
