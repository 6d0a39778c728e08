/*
 * Ties the tool's life to the module: Init makes and registers it, the destructor ends it.
 */
#include "document/tools/SelectTextModule.h"

#include "contracts/IHost.h"
#include "document/tools/SelectTextTool.h"

CSelectTextModule::~CSelectTextModule()
{
    // Terminating the tool deletes it.
    if (m_tool)
        m_tool->Terminate();
}

void CSelectTextModule::Init()
{
    // A repeated Init must not replace the tool, or the first would lose its owner.
    if (m_tool)
        return;
    m_tool = new CSelectTextTool;
    m_tool->SetHost(Host());
    if (Host())
        Host()->AddTool(m_tool);
}

IModule* CreateSelectTextModule(IHost* host)
{
    IModule* module = new CSelectTextModule;
    module->SetHost(host);
    return module;
}
