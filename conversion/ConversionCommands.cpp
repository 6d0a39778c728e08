#include "conversion/ConversionCommands.h"

#include "contracts/CommandIds.h"
#include "conversion/BatchDialogLauncher.h"
#include "conversion/MultiplDlg.h"
#include "document/model/OrvendPDFDoc.h"

namespace {

constexpr unsigned kMergeTitle = 33949;  // "合并PDF"

}  // namespace

bool CConversionCommands::UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked)
{
    if (commandId != cmd::kMerge)
        return false;
    *enabled = document != nullptr;
    *checked = false;
    return true;
}

bool CConversionCommands::ExecuteCommand(IDocument* document, unsigned commandId)
{
    if (commandId != cmd::kMerge)
        return false;
    auto* doc = dynamic_cast<COrvendPDFDoc*>(document);
    QWidget* owner = doc ? doc->Services().PromptOwner() : nullptr;
    BatchDialogLauncher::Run(owner, m_host, CMultiplDlg::kCombine, QStringLiteral("combin"), kMergeTitle, QStringLiteral(".pdf"));
    return true;
}
