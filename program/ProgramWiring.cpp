#include "program/ProgramWiring.h"

#include "annotations/AnnotModule.h"
#include "app/Host.h"
#include "conversion/ConversionModule.h"
#include "document/frame/ChildFrame.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/tools/BaseObjectHandler.h"
#include "document/tools/HandTool.h"
#include "document/tools/SelectTextModule.h"
#include "document/tools/SelectTextTool.h"
#include "editing/EditContentModule.h"
#include "home/FileListStore.h"
#include "navigation/NavigationModule.h"
#include "online/TranslatePopup.h"
#include "pages/PageOrganiseModule.h"
#include "document/view/OrvEdt_PDFView.h"
#include "printing/PrintModule.h"
#include "security/PasswordPromptDlg.h"
#include "security/SecurityModule.h"
#include "security/SignatureModule.h"
#include "services/LangService.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>

namespace ProgramWiring {

QList<ModuleFactory> BuiltinModules()
{
    return {
        CreateSelectTextModule,
        CreateEditContentModule,
        CreateAnnotModule,
        CreateSignatureModule,
    };
}

QList<ModuleFactory> SubsystemModules()
{
    return {
        CreateNavigationModule,
        CreatePageOrganiseModule,
        CreateSecurityModule,
        CreatePrintModule,
        CreateConversionModule,
    };
}

void CreateDefaultTool(CHost* host)
{
    auto* hand = new CHandTool;
    hand->SetHost(host);
    host->AddTool(hand);
    host->AdoptDefaultTool(hand);

    auto* base = new CBaseObjectHandler(host);
    host->AddObjectHandler(base);
    host->AdoptBaseHandler(base);

    host->ActivateTool(hand, 1);
}

void InstallTranslation()
{
    COrvEdt_PDFView::SetSelectionPopupHandler([](COrvEdt_PDFView& view, IPage* page) {
        const QString text = view.SelectedTextOfPages();
        if (text.trimmed().isEmpty())
            return 0;
        QWidget* area = view.viewport();
        // The card opens below the selection's start, where the eye already is.
        const QRect selection = page ? CSelectTextTool::SelectionBox(page) : QRect();
        const QPoint near = selection.isEmpty() ? area->mapFromGlobal(QCursor::pos()) : selection.bottomLeft();
        CTranslatePopup::Of(area)->ShowFor(text, near);
        return 1;
    });
}

namespace {

bool AskPassword(QWidget* owner, CDocumentServices::PasswordKind kind, const QString& fileName, QString* password)
{
    CPasswordPromptDlg prompt(owner);
    if (kind == CDocumentServices::PasswordKind::Open) {
        prompt.m_mode = CPasswordPromptDlg::OpenPassword;
        prompt.SetTexts(fileName, QString(), QString());
    } else {
        prompt.m_mode = CPasswordPromptDlg::PermissionPassword;
    }
    if (prompt.DoModal() != CPasswordPromptDlg::IDOK)
        return false;
    *password = prompt.m_password;
    return true;
}

}  // namespace

CDocumentServices MakeDocumentServices(CHost* host, CViewHistoryList* history, CViewPreferences* preferences,
                                       std::function<QWidget*()> owner, std::function<CSingleInstance*()> handOvers)
{
    CDocumentServices services;
    services.host = host;
    services.history = history;
    services.viewPreferences = preferences;
    services.promptOwner = owner;
    services.askPassword = [owner](CDocumentServices::PasswordKind kind, const QString& fileName, QString* password) {
        return AskPassword(owner ? owner() : nullptr, kind, fileName, password);
    };
    services.addRecentFile = [](const QString& path) { CFileListStore().AddRecentFile(path, 0); };
    services.handOvers = std::move(handOvers);
    return services;
}

COrvEdt_MultiDocTemplate::FrameFactory MakeFrameFactory(IDocumentFrameHost* mainFrame,
                                                        COrvEdt_MultiDocTemplate* docTemplate)
{
    return [mainFrame, docTemplate](COrvendPDFDoc* document) {
        const auto closeDocument = [docTemplate](COrvendPDFDoc* closing) { docTemplate->CloseDocument(closing); };
        return CChildFrame::CreateForDocument(document, mainFrame, closeDocument) != nullptr;
    };
}

CMainFrameServices MakeMainFrameServices(CHost* host)
{
    CMainFrameServices services;
    services.host = host;
    services.chooseFilesToOpen = [](QWidget* parent) {
        QString filter = LoadLangString("OrvendPDF", 34104).section(u'|', 0, 0);
        if (filter.isEmpty())
            filter = QStringLiteral("PDF (*.pdf)");
        return QFileDialog::getOpenFileNames(parent, QString(), QString(), filter);
    };
    services.openUrl = [](const QUrl& address) { QDesktopServices::openUrl(address); };
    return services;
}

}  // namespace ProgramWiring
