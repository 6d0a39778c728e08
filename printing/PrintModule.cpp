#include "printing/PrintModule.h"

#include <QApplication>
#include <QFileInfo>

#include <algorithm>

#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "printing/PrintManager.h"

void CPrintModule::Init()
{
    if (IHost* host = Host())
        host->AddCommandHandler(this);
}

// "Print all" reaches the module once for every open document: each is printed at once,
// without the dialog.
bool CPrintModule::ExecuteCommand(IDocument* document, unsigned commandId)
{
    if (commandId != cmd::kFilePrint && commandId != cmd::kPrintAll)
        return false;
    if (!document)
        return true;
    int current = 0;
    document->GetCurrentPage(&current);
    // The command comes from the window the user works in, which owns the dialog.
    CPrintManager manager(document->GetEngineDocument(), std::max(0, current),
                          QFileInfo(document->GetPathName()).fileName(), QApplication::activeWindow(),
                          commandId == cmd::kPrintAll);
    manager.Run();
    return true;
}

bool CPrintModule::UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked)
{
    if (commandId != cmd::kFilePrint && commandId != cmd::kPrintAll)
        return false;
    *enabled = document && document->GetEngineDocument() && document->GetPageCount() > 0;
    *checked = false;
    return true;
}

IModule* CreatePrintModule(IHost* host)
{
    IModule* module = new CPrintModule;
    module->SetHost(host);
    return module;
}
