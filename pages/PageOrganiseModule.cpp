#include "pages/PageOrganiseModule.h"

#include "contracts/IHost.h"
#include "navigation/PageCommandPrompts.h"
#include "pages/PageOrganiseCommands.h"
#include "pages/SplitDocumentCommand.h"

namespace {

// The thumbnails' page commands get this subsystem's split.
void ExtendPageCommandPrompts(CPageCommandPrompts* prompts, QWidget* owner)
{
    const SplitCommandPrompts splitPrompts{prompts->message, prompts->openFolder};
    prompts->splitFile = [owner, splitPrompts](const QString& path, const QString& password) {
        RunSplitCommand(owner, path, password, splitPrompts);
    };
}

}  // namespace

CPageOrganiseModule::CPageOrganiseModule() : CBuiltinModule("PageOrganise")
{
}

CPageOrganiseModule::~CPageOrganiseModule() = default;

void CPageOrganiseModule::Init()
{
    if (m_commands || !Host())
        return;
    m_commands = std::make_unique<CPageOrganiseCommands>();
    Host()->AddCommandHandler(m_commands.get());
    SetPageCommandPromptsExtension(ExtendPageCommandPrompts);
}

IModule* CreatePageOrganiseModule(IHost* host)
{
    auto* module = new CPageOrganiseModule;
    module->SetHost(host);
    return module;
}
