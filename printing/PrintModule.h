#pragma once
// The printing module: answers the print command of every document tab (the file menu, the tool
// pane, Ctrl+P and the page view's menu) with the print dialog.
#include "contracts/BuiltinModule.h"
#include "contracts/ICommandHandler.h"

class CPrintModule : public CBuiltinModule, public ICommandHandler {
public:
    CPrintModule() : CBuiltinModule("Print") {}
    void Init() override;
    bool ExecuteCommand(IDocument* document, unsigned commandId) override;
    bool UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked) override;
};

IModule* CreatePrintModule(IHost* host);
