#pragma once
// A handler of commands that a module contributes (page organising, protection, navigation …).
// A document tab's container view offers it every command the view does not handle itself, in
// registration order, so that later subsystems answer tool-pane and menu commands without the
// document layer knowing them.
class IDocument;

class ICommandHandler {
public:
    // Runs the command for the document (null when no document is active); true when taken.
    virtual bool ExecuteCommand(IDocument* document, unsigned commandId) = 0;
    // Sets the command's state when the handler knows the command; true when it does.
    virtual bool UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked) = 0;
    virtual ~ICommandHandler() = default;
};
