#include "pages/DesignModule.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_PageDesign.h"
#include "pages/BackgroundDlg.h"
#include "pages/BatesDlg.h"
#include "pages/DesignStamping.h"
#include "pages/HeaderFooterDlg.h"
#include "pages/WatermarkDlg.h"
#include "services/LangService.h"
#include "uikit/ProgressPopup.h"

namespace {

CDesignModule::DialogHook g_hook = nullptr;

struct KindTexts {
    unsigned probe, name, question;
};

KindTexts TextsOf(int kind)
{
    switch (kind) {
    case PD_DESIGN_BACKGROUND: return {34136, 34077, 34082};
    case PD_DESIGN_HEADER_FOOTER: return {34140, 34078, 34083};
    default: return {34074, 34076, 34081};
    }
}

int PageCountOf(IPD_PageDesign* design)
{
    IPD_Document* document = design ? design->GetDocument() : nullptr;
    return document ? document->CountPages() : 0;
}

int HasElement(IPD_PageDesign* design, int kind, int page)
{
    switch (kind) {
    case PD_DESIGN_BACKGROUND: return design->PageHasBackground(page, 1);
    case PD_DESIGN_WATERMARK: return design->PageHasWatermark(page, 1);
    case PD_DESIGN_HEADER_FOOTER: return design->PageHasHeaderFooter(page, 1);
    default: return design->PageHasBates(page, 1);
    }
}

std::unique_ptr<CDesignDialogBase> MakeDialog(IPD_PageDesign* design, IFontList* fonts, int kind, int update,
                                              int page, QWidget* owner)
{
    switch (kind) {
    case PD_DESIGN_WATERMARK: return std::make_unique<CWatermarkDlg>(design, fonts, update, page, owner);
    case PD_DESIGN_BACKGROUND: return std::make_unique<CBackgroundDlg>(design, fonts, update, page, owner);
    case PD_DESIGN_HEADER_FOOTER: return std::make_unique<CHeaderFooterDlg>(design, fonts, update, page, owner);
    default: return std::make_unique<CBatesDlg>(design, fonts, page, owner);
    }
}

}  // namespace

bool DesignProbeExisting(IPD_PageDesign* design, int kind, QWidget* owner)
{
    const int count = PageCountOf(design);
    if (count <= 0)
        return false;
    const QString text = LangText(TextsOf(kind).probe);
    CProgressPopup progress(owner, text);
    progress.SetText(text);
    progress.SetRange(0, count, 1);
    progress.BeginModal();
    for (int i = 0; i < count; ++i) {
        progress.SetPos(i);
        progress.PumpMessages(true);
        if (progress.IsCancelled())
            return false;
        if (HasElement(design, kind, i))
            return true;
    }
    return false;
}

bool DesignAskUpdateExisting(int kind, QWidget* owner)
{
    const KindTexts texts = TextsOf(kind);
    const QString name = LangText(texts.name);
    QMessageBox box(QMessageBox::Information, name, LangText(texts.question), QMessageBox::NoButton, owner);
    box.setInformativeText(LangText(34080).replace(QStringLiteral("%s"), name));
    QPushButton* update = box.addButton(LangText(65400), QMessageBox::AcceptRole);
    QPushButton* add = box.addButton(LangText(65401), QMessageBox::RejectRole);
    box.setDefaultButton(update);
    box.setEscapeButton(add);
    box.exec();
    return box.clickedButton() == update;
}

void CDesignModule::Init()
{
    if (IHost* host = Host())
        host->AddCommandHandler(this);
}

void CDesignModule::SetDialogHook(DialogHook hook)
{
    g_hook = hook;
}

int CDesignModule::KindOf(unsigned commandId)
{
    if (commandId >= cmd::kWatermarkAdd && commandId <= cmd::kWatermarkRemove)
        return PD_DESIGN_WATERMARK;
    if (commandId >= cmd::kBackgroundAdd && commandId <= cmd::kBackgroundRemove)
        return PD_DESIGN_BACKGROUND;
    if (commandId >= cmd::kHeaderFooterAdd && commandId <= cmd::kHeaderFooterRemove)
        return PD_DESIGN_HEADER_FOOTER;
    if (commandId >= cmd::kBatesAdd && commandId <= cmd::kBatesRemove)
        return PD_DESIGN_BATES;
    return -1;
}

int CDesignModule::ActionOf(unsigned commandId)
{
    return static_cast<int>((commandId - cmd::kWatermarkAdd) % 3);
}

bool CDesignModule::ExecuteCommand(IDocument* document, unsigned commandId)
{
    const int kind = KindOf(commandId);
    if (kind < 0)
        return false;
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    IPD_PageDesign* design = engine ? engine->GetPageDesign() : nullptr;
    if (!design || document->GetPageCount() <= 0)
        return true;
    const int action = ActionOf(commandId);
    if (action == 2)
        design_stamping::RemoveAll(Host(), document, design, kind, QApplication::activeWindow());
    else
        RunDialog(document, kind, action);
    return true;
}

void CDesignModule::RunDialog(IDocument* document, int kind, int update)
{
    IPD_PageDesign* design = document->GetEngineDocument()->GetPageDesign();
    QWidget* owner = QApplication::activeWindow();
    // The Bates numbers have no question: updating them replaces them.
    if (kind != PD_DESIGN_BATES && DesignProbeExisting(design, kind, owner) && update == 0)
        update = DesignAskUpdateExisting(kind, owner) ? 1 : 0;
    int current = 0;
    document->GetCurrentPage(&current);
    std::unique_ptr<CDesignDialogBase> dialog =
        MakeDialog(design, Host() ? Host()->GetFontList() : nullptr, kind, update, qMax(0, current), owner);
    if (kind == PD_DESIGN_BATES)
        dialog->SetUpdateMode(update);
    if (g_hook)
        g_hook(dialog.get());
    if (dialog->exec() != QDialog::Accepted)
        return;
    const bool replace = dialog->IsUpdateMode() != 0;
    dialog.reset();
    design_stamping::StampRange(Host(), document, design, kind, replace, owner);
}

bool CDesignModule::UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked)
{
    if (KindOf(commandId) < 0)
        return false;
    int modify = 1;
    if (document) {
        int assemble = 1, annotate = 1, fill = 1, copy = 1, extract = 1, editAnnots = 1;
        document->GetPermissions(&modify, &assemble, &annotate, &fill, &copy, &extract, &editAnnots);
    }
    *enabled = document && document->GetEngineDocument() && document->GetPageCount() > 0 && modify;
    *checked = false;
    return true;
}

IModule* CreateDesignModule(IHost* host)
{
    IModule* module = new CDesignModule;
    module->SetHost(host);
    return module;
}
