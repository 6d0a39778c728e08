#pragma once
// The host's role for commands: what modules contribute to every document tab (handlers of
// commands the tab's views do not handle, and panes; see ICommandHandler and IPaneProvider,
// registered at module start-up), the routing of a command through those handlers, and the
// tool panes' drop-downs under their command buttons.

#include <QRect>

class ICommandHandler;
class IDocument;
class IPaneProvider;
class QWidget;

class IHostCommands {
public:
    // Hands a tool's property pane to the main frame's tool pane, shown under that command's button.
    virtual void SetCommandPopup(unsigned commandId, QWidget* popup) = 0;
    // The screen rectangle of that command's tool-pane button, for a drop-down anchored under it;
    // empty when there is no main frame or the button is not shown.
    virtual QRect GetCommandButtonRect(unsigned /*commandId*/) { return QRect(); }

    virtual void AddCommandHandler(ICommandHandler* handler) = 0;
    virtual int GetCommandHandlerCount() = 0;
    virtual ICommandHandler* GetCommandHandler(int index) = 0;
    virtual void AddPaneProvider(IPaneProvider* provider) = 0;
    virtual int GetPaneProviderCount() = 0;
    virtual IPaneProvider* GetPaneProvider(int index) = 0;

    // Offers the command to every contributed handler in order; true when one took it.
    virtual bool RouteCommand(IDocument* document, unsigned commandId) = 0;
    // The state from the first contributed handler that knows the command; false when none does.
    virtual bool RouteCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked) = 0;

protected:
    virtual ~IHostCommands() = default;
};
