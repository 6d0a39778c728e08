#include "pages/PageOrganiseModule.h"

#include "contracts/IHost.h"
#include "navigation/PageCommandPrompts.h"
#include "pages/PageExtractDlg.h"
#include "pages/PageInsertBlankDlg.h"
#include "pages/PageInsertFilesDlg.h"
#include "pages/PageOrganiseCommands.h"
#include "pages/PageReplaceDlg.h"
#include "pages/SplitDocumentCommand.h"

namespace {

void UsePageDialogs(CPageCommandPrompts* prompts, QWidget* owner)
{
    prompts->insertBlank = [owner](int* count) {
        CInsertBlankPagesDlg dialog(owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *count = dialog.m_nPageCount;
        return true;
    };
    prompts->extract = [owner](int pageCount, int currentPage, ExtractRequest* request) {
        CExtractPageRangeDlg dialog(pageCount, currentPage, request->range, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        request->range = dialog.m_strRange;
        request->subset = dialog.m_nSubset;
        return true;
    };
    prompts->replace = [owner](int pageCount, const QString& title, ReplacePagesRequest* request) {
        CReplacePagesDlg dialog(pageCount, title, request->from, request->to, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        request->from = dialog.m_nFrom;
        request->to = dialog.m_nTo;
        request->sourcePath = dialog.m_strSourcePath;
        request->sourceFrom = dialog.m_nSourceFrom;
        request->sourceTo = dialog.m_nSourceTo;
        return true;
    };
    prompts->insertFiles = [owner](int targetPageCount, int sourcePageCount, InsertFilesRequest* request) {
        CInsertFilesDlg dialog(sourcePageCount, targetPageCount, request->insertAt, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        request->allPages = dialog.m_bAllPages != 0;
        request->range = dialog.m_strRange;
        request->subset = dialog.m_nSubset;
        request->insertAt = dialog.m_nInsertAt;
        return true;
    };
}

// The thumbnails' page commands get this subsystem's dialogs and split.
void ExtendPageCommandPrompts(CPageCommandPrompts* prompts, QWidget* owner)
{
    UsePageDialogs(prompts, owner);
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
