/*
 * Creates the two editing tools, registers them with the host and turns two commands into tool
 * switches. Init has to run before the commands are handled, because it fills the tool pointers
 * they use. The module owns both tools and deletes them, so they must not be used after it is
 * gone.
 */
#include "editing/EditContentModule.h"

#include <cstring>

#include "contracts/CommandIds.h"
#include "contracts/IHost.h"
#include "editing/AddImageTool.h"
#include "editing/EditParaTool.h"

CEditContentModule::~CEditContentModule()
{
    delete m_editTool;
    m_editTool = nullptr;
    delete m_imageTool;
    m_imageTool = nullptr;
}

void CEditContentModule::Init()
{
    IHost* host = Host();
    m_editTool = new CEditParaTool;
    // The tool makes and registers its image and path handlers and its document listener.
    m_editTool->SetHost(host);
    m_imageTool = new CAddImageTool;
    m_imageTool->SetHost(host);
    // Without a host the tools exist, but nothing is registered.
    if (!host)
        return;
    host->AddTool(m_editTool);
    host->AddTextFormatTarget(m_editTool);
    host->AddTool(m_imageTool);
    host->AddCommandHandler(this);
}

bool CEditContentModule::ExecuteCommand(IDocument*, unsigned commandId)
{
    IHost* host = Host();
    if (!host)
        return false;
    ITool* current = host->GetCurrentTool();
    switch (commandId) {
    case cmd::kAddText:
        host->SetCurrentTool("EditPara", 1);
        m_editTool->SetEditMode(1);
        return true;
    case cmd::kToolAddImage:
        // A second press of the command leads back to "Hand".
        if (current && std::strcmp(current->GetName(), "AddImage") == 0)
            host->SetCurrentTool("Hand", 1);
        else
            host->SetCurrentTool("AddImage", 1);
        return true;
    default: return false;
    }
}

bool CEditContentModule::UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked)
{
    IHost* host = Host();
    ITool* current = host ? host->GetCurrentTool() : nullptr;
    switch (commandId) {
    // Checked needs mode 1 as well, so "EditPara" in another mode leaves "add text" unchecked.
    case cmd::kAddText:
        *enabled = document != nullptr;
        *checked = current == m_editTool && m_editTool->EditMode() == 1;
        return true;
    case cmd::kToolAddImage:
        *enabled = document != nullptr;
        *checked = current == m_imageTool;
        return true;
    // For other commands both outputs are left as the caller set them.
    default: return false;
    }
}

// Init is not called here, so the caller has to do that before using the tools.
IModule* CreateEditContentModule(IHost* host)
{
    IModule* module = new CEditContentModule;
    module->SetHost(host);
    return module;
}
