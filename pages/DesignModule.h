#pragma once
// The page-design module: the add, update and remove commands of watermarks, backgrounds,
// headers and footers and Bates numbers for every document tab (the Page tab's menus and the
// thumbnail menu send them).
#include <QList>

#include "contracts/BuiltinModule.h"
#include "contracts/ICommandHandler.h"

class CDesignDialogBase;
class IPD_PageDesign;
class QWidget;

class CDesignModule : public CBuiltinModule, public ICommandHandler {
public:
    CDesignModule() : CBuiltinModule("PageDesign") {}
    void Init() override;
    bool ExecuteCommand(IDocument* document, unsigned commandId) override;
    bool UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked) override;

    // The element kind of a command (-1 for none) and what it does: 0 add, 1 update, 2 remove.
    static int KindOf(unsigned commandId);
    static int ActionOf(unsigned commandId);

    // Runs a design dialog for the document as the add (update 0) or update command does, and
    // stamps after Apply. Tests may look at the dialog while it runs through this hook.
    using DialogHook = void (*)(CDesignDialogBase* dialog);
    static void SetDialogHook(DialogHook hook);

private:
    void RunDialog(IDocument* document, int kind, int update);
};

// Looks for pages that already carry the kind (a cancellable walk); true on the first hit.
bool DesignProbeExisting(IPD_PageDesign* design, int kind, QWidget* owner);
// Asks whether to update the existing elements (true) or add new ones (false).
bool DesignAskUpdateExisting(int kind, QWidget* owner);

IModule* CreateDesignModule(IHost* host);
