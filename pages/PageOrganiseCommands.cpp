#include "pages/PageOrganiseCommands.h"

#include <QMessageBox>

#include "contracts/CommandIds.h"
#include "document/model/OrvendPDFDoc.h"
#include "engine/IPD_Document.h"
#include "pages/CropPageDlg.h"
#include "pages/PageCropOperation.h"
#include "pages/PageOrganiseText.h"
#include "services/LangService.h"

namespace {

constexpr unsigned kNoAssemblePermission = 34135;

bool MayAssemble(IDocument* document)
{
    int flags[7] = {1, 1, 1, 1, 1, 1, 1};
    document->GetPermissions(&flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &flags[5], &flags[6]);
    return flags[1] != 0;
}

}  // namespace

bool CPageOrganiseCommands::UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked)
{
    if (commandId != cmd::kCropPages)
        return false;
    auto* doc = dynamic_cast<COrvendPDFDoc*>(document);
    *enabled = doc && doc->GetEngineDocument() && doc->GetPageCount() > 0;
    *checked = false;
    return true;
}

bool CPageOrganiseCommands::ExecuteCommand(IDocument* document, unsigned commandId)
{
    if (commandId != cmd::kCropPages)
        return false;
    OnCropPages(dynamic_cast<COrvendPDFDoc*>(document));
    return true;
}

void CPageOrganiseCommands::OnCropPages(COrvendPDFDoc* document)
{
    if (!document || !document->GetEngineDocument() || document->GetPageCount() <= 0)
        return;
    QWidget* owner = document->Services().PromptOwner();
    if (!MayAssemble(document)) {
        QMessageBox::information(owner, QStringLiteral("OrvendPDF"), LangText(kNoAssemblePermission));
        return;
    }
    int current = 0;
    document->GetCurrentPage(&current);
    CCropPageDlg dialog(document->GetEngineDocument(), current, owner);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString refusal;
    if (!PageCropOperation::CropPages(document, dialog.ResultPages(), dialog.ResultMargins(), &refusal) &&
        !refusal.isEmpty())
        QMessageBox::warning(owner, QStringLiteral("OrvendPDF"), refusal);
}
