/*
 * Supplies the lists, service structs and callbacks that connect documents, the main frame, the
 * start page and the tools. Work is mostly deferred: the functions here store lambdas, and the
 * dialogs, opens and uploads run when a component later calls one. Many lambdas capture the host,
 * frame, account or document template as raw pointers, so those objects must outlive whatever
 * holds the lambdas. Translation and the design dialogs' batch command are installed through
 * static setters, while the rest travels in structs. AttachStartPage extends the services the
 * frame already holds, so the frame needs its own set before that call.
 */
#include "program/ProgramWiring.h"

#include "annotations/AnnotModule.h"
#include "conversion/ConversionModule.h"
#include "app/Host.h"
#include "conversion/ConversionModule.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/prompts/DocumentPromptDialogs.h"
#include "document/tools/BaseObjectHandler.h"
#include "document/tools/HandTool.h"
#include "document/tools/SelectTextModule.h"
#include "document/tools/SelectTextTool.h"
#include "editing/EditContentModule.h"
#include "conversion/BatchDialogLauncher.h"
#include "home/FileListStore.h"
#include "home/StartPageServices.h"
#include "home/cloud/CloudUploadCommand.h"
#include "home/StartPageWnd.h"
#include "mainframe/MainFrame.h"
#include "online/AccountClient.h"
#include "online/LoginDlg.h"
#include "contracts/CommandIds.h"
#include "contracts/IPage.h"
#include "navigation/NavigationModule.h"
#include "online/TransPromptDlg.h"
#include "online/TranslatePopup.h"
#include "pages/PageOrganiseModule.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewPages.h"
#include "document/view/PageViewFacade.h"
#include "document/view/OrvEdt_RightPanelView.h"
#include "printing/PrintModule.h"
#include "pages/DesignDialogBase.h"
#include "pages/DesignModule.h"
#include "security/PasswordPromptDlg.h"
#include "security/SecurityModule.h"
#include "security/SignatureModule.h"
#include "services/LangService.h"

#include <QCursor>
#include <QPointer>
#include <memory>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QApplication>
#include <QUrl>

namespace ProgramWiring {

QList<ModuleFactory> BuiltinModules()
{
    // The list holds the factory functions themselves, uncalled; a module comes into being when
    // the caller invokes its entry, so the order written here is the creation order.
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
        CreateDesignModule,
        CreateSecurityModule,
        CreatePrintModule,
        CreateConversionModule,
    };
}

void CreateDefaultTool(CHost* host)
{
    auto* hand = new CHandTool;
    // The hand tool gets its host through a setter, unlike the base handler below, which takes it
    // in its constructor; it is set before the tool is registered or activated.
    hand->SetHost(host);
    host->AddTool(hand);
    host->AdoptDefaultTool(hand);

    auto* base = new CBaseObjectHandler(host);
    host->AddObjectHandler(base);
    host->AdoptBaseHandler(base);

    // Activation comes last, when both the tool and the base handler are registered. The raw
    // pointer is still usable here because the host now owns the tool.
    host->ActivateTool(hand, 1);
}

namespace {

// The card stays on its place of the page while the page is scrolled or zoomed. The page is
// looked up by its number each time, so a page that is gone leaves the card where it is.
void FollowThePage(COrvEdt_PDFView& view, CTranslatePopup* card, int pageIndex)
{
    // One point shared by both callbacks below: the first writes it in page coordinates, the
    // second reads it back. Shared ownership keeps it alive after this function returns, for as
    // long as the card holds either callback.
    auto anchor = std::make_shared<PointF>();
    // Turns null when the view is destroyed, so a card that still calls back then finds no page
    // instead of using a dead view.
    QPointer<COrvEdt_PDFView> owner(&view);
    auto page = [owner, pageIndex]() -> IPage* {
        // The range test also covers an index of -1, passed when there is no page, and pages
        // removed since: with 5 pages left, index 5 gives null.
        return owner && pageIndex >= 0 && pageIndex < owner->GetPageCount() ? owner->GetPage(pageIndex) : nullptr;
    };
    card->SetPageAnchor(
        [page, anchor](QPoint corner) {
            if (IPage* target = page())
                target->DeviceToPagePoint(corner, anchor.get());
        },
        [page, anchor](QPoint* corner) {
            IPage* target = page();
            // Returning false leaves the corner unwritten, which tells the card that there is no
            // new position.
            if (!target)
                return false;
            target->PageToDevicePoint(*anchor, corner);
            return true;
        });
}

}  // namespace

void InstallTranslation()
{
    COrvendPDFView::SetTranslateTipsHandler([](QWidget* owner) {
        CTransPromptDlg tips(owner);
        tips.exec();
    });
    // The handler returns 0 when there is nothing to translate and 1 once the text went to the
    // panel or the card. It captures nothing, so one handler serves every view, each passed in per
    // call.
    CPageViewFacade::SetSelectionPopupHandler([](COrvEdt_PDFView& view, IPage* page) {
        const QString text = view.Pages().SelectedTextOfPages();
        // Trimming is for this test alone: a selection of blanks and line breaks counts as empty,
        // while other text is passed on with its spacing intact.
        if (text.trimmed().isEmpty())
            return 0;
        // In translate-text mode the translations go to the right panel's tab, beside the pages.
        IHost* host = view.Host();
        auto* container = qobject_cast<COrvEdt_ShowView*>(view.parentWidget());
        // Tests the lowest bit of the mode flags: 3 passes, 2 does not. A view whose parent is not
        // a COrvEdt_ShowView gives a null container and falls through to the card.
        if (host && (host->GetModeFlags() & 1) && container) {
            COrvEdt_RightPanelView* panel = container->RightPanel(true);
            // The cast is unchecked, so this tab slot must hold nothing but a CTranslatePopup. The
            // tab is made on first use and reused for later selections.
            auto* tab = static_cast<CTranslatePopup*>(panel->TabPage(COrvEdt_RightPanelView::kTranslationPanel));
            if (!tab) {
                tab = CTranslatePopup::MakePanelTab(panel);
                panel->AddTab(COrvEdt_RightPanelView::kTranslationPanel, tab);
            }
            panel->SelectTab(COrvEdt_RightPanelView::kTranslationPanel);
            container->ShowRightPanel();
            tab->Translate(text);
            return 1;
        }
        QWidget* area = view.viewport();
        // The card opens below the selection's start, where the eye already is.
        const QRect selection = page ? CSelectTextTool::SelectionBox(page) : QRect();
        // Without a page or a selection box the card opens at the mouse pointer, converted from
        // screen to viewport coordinates.
        const QPoint near = selection.isEmpty() ? area->mapFromGlobal(QCursor::pos()) : selection.bottomLeft();
        CTranslatePopup* card = CTranslatePopup::Of(area);
        // The anchor callbacks are installed before ShowFor, so they are in place when the card
        // appears.
        FollowThePage(view, card, page ? page->GetIndex() : -1);
        card->ShowFor(text, near);
        return 1;
    });
}

namespace {

// Runs the prompt modally and writes the password only on OK; after a cancel the caller's string
// is untouched. The file name is shown for an open password and ignored for a permission password.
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
    // Copied, not moved, because two lambdas below capture the same function. Both accept an empty
    // one and then use no parent window.
    services.promptOwner = owner;
    services.askPassword = [owner](CDocumentServices::PasswordKind kind, const QString& fileName, QString* password) {
        return AskPassword(owner ? owner() : nullptr, kind, fileName, password);
    };
    services.addRecentFile = [](const QString& path) { CFileListStore().AddRecentFile(path, 0); };
    services.handOvers = std::move(handOvers);
    CDocumentPromptDialogs::Fill(&services);
    // After the open that met the OFD file has ended: the offer and the conversion are windows
    // of their own, and the PDF opens as a document in its own right.
    services.offerOfdConversion = [owner, host](const QString& path) {
        QWidget* parent = owner ? owner() : nullptr;
        // A zero timer fires once control is back in the event loop. The parent is also the
        // timer's context object, so if that window is destroyed first the call is dropped and the
        // captured pointer is not used; without a parent the application object takes that role.
        QTimer::singleShot(0, parent ? static_cast<QObject*>(parent) : qApp, [parent, host, path] {
            OfferOfdToPdf(parent, path, [host](const QString& pdf) { host->OpenDocumentFile(pdf); });
        });
    };
    return services;
}

COrvEdt_MultiDocTemplate::FrameFactory MakeFrameFactory(IDocumentFrameHost* mainFrame,
                                                        COrvEdt_MultiDocTemplate* docTemplate)
{
    return [mainFrame, docTemplate](COrvendPDFDoc* document) {
        // Handed to the child frame so that it can close its document without knowing the
        // template, which therefore has to outlive the child frames.
        const auto closeDocument = [docTemplate](COrvendPDFDoc* closing) { docTemplate->CloseDocument(closing); };
        return CChildFrame::CreateForDocument(document, mainFrame, closeDocument) != nullptr;
    };
}

CMainFrameServices MakeMainFrameServices(CHost* host)
{
    CMainFrameServices services;
    services.host = host;
    services.chooseFilesToOpen = [](QWidget* parent) {
        // Keeps the part before the first bar: a text of the form "A (*.a)|*.a" becomes "A (*.a)".
        // Qt separates filters with two semicolons, hence the joint used below.
        QString filter = LoadLangString("OrvendPDF", 34104).section(u'|', 0, 0);
        if (filter.isEmpty())
            filter = QStringLiteral("PDF (*.pdf)");
        // OFD files open as the PDF they convert to (the document offers it).
        filter += QStringLiteral(";;") + LoadLangString("OrvendPDF", 65957);
        return QFileDialog::getOpenFileNames(parent, QString(), QString(), filter);
    };
    services.chooseOfdFiles = [](QWidget* parent) {
        return QFileDialog::getOpenFileNames(parent, QString(), QString(), LoadLangString("OrvendPDF", 65957));
    };
    services.chooseFileToConvert = [](QWidget* parent, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    };
    services.openUrl = [](const QUrl& address) { QDesktopServices::openUrl(address); };
    return services;
}

void AttachStartPage(CHost* host, CMainFrame* frame, CAccountClient* account)
{
    // The page-design dialogs' "apply to multiple files" opens the batch dialog over them.
    CDesignDialogBase::SetMultipleFilesHandler([host](QWidget* owner, IPD_PageDesign* design, int kind, int update) {
        BatchDialogLauncher::RunDesign(owner, host, design, kind, update);
    });
    CStartPageServices services;
    // A file open already brings its tab forward.
    services.openFile = [host, frame](const QString& path) {
        IDocument* document = host->OpenDocumentFile(path);
        // Looks for the child frame showing the document just opened. The cast to IDocument makes
        // both sides of the comparison the same base pointer. After a failed open nothing matches,
        // and the home page stays as it was.
        for (CChildFrame* child : frame->findChildren<CChildFrame*>())
            if (document && static_cast<IDocument*>(child->GetActiveDocument()) == document) {
                frame->ActivateChildFrame(child);
                frame->ShowHomePage(0);
            }
    };
    services.fileOpenCommand = [frame] { frame->OnCommand(cmd::kFileOpen); };
    services.runCommand = [frame](unsigned command) { frame->OnCommand(command); };
    services.runBatch = [host](QWidget* owner, int mode, const QString& key, unsigned title, const QString& suffix) {
        BatchDialogLauncher::Run(owner, host, mode, key, title, suffix);
    };
    services.editPdf = [host, frame] {
        frame->OnCommand(cmd::kFileOpen);
        // The command has to finish opening before this test; when no document is active
        // afterwards, the current tool is left alone.
        if (host->GetActiveDocument())
            host->SetCurrentTool("EditPara", 1);
    };
    // The main window's file chooser (tests answer it there).
    services.chooseFiles = [frame](QWidget* parent) {
        // Looked up at each call, so a chooser put into the frame's services later is used here
        // too. An unset chooser gives an empty list, the same as a cancelled dialog.
        const auto& choose = frame->Services().chooseFilesToOpen;
        return choose ? choose(parent) : QStringList();
    };
    services.documentsFolder = [] { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); };
    services.chooseUploadFile = [](QWidget* parent) { return QFileDialog::getOpenFileName(parent); };
    // Copies the documentsFolder function, so that one must be assigned first. A suggested "a.pdf"
    // becomes a path inside the documents folder.
    services.chooseSaveFile = [documents = services.documentsFolder](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, QString(), QDir(documents()).filePath(suggested));
    };
    services.revealInFolder = [](const QString& path) {
        // Opens the containing folder, not the file: "/x/y/a.pdf" gives "/x/y".
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    };
    services.account = account;
    // The dialog blocks until closed, and the account button is refreshed whatever its outcome.
    services.showLogin = [account, frame](QWidget* parent) {
        CLoginDlg dialog(account, parent);
        dialog.exec();
        frame->UpdateAccountButton();
    };
    // Made when first needed: a launch with a file to open does not wait for it.
    frame->SetStartPageFactory([services] { return new CStartPageWnd(services); });
    // Takes a copy, adds two callbacks and sets it back, which preserves the members filled
    // earlier, such as the file chooser.
    CMainFrameServices frameServices = frame->Services();
    frameServices.accountChanged = [frame] {
        // The start page may not have been made yet; the cast then yields null and the change
        // needs no forwarding.
        if (auto* page = qobject_cast<CStartPageWnd*>(frame->GetStartPage()))
            page->OnAccountChanged();
    };
    frameServices.uploadToCloud = [account, login = services.showLogin](const QString& path, const QString& name,
                                                                       CProgressPopup* progress) {
        return UploadFileToCloud(account, login, path, name, progress);
    };
    frame->SetServices(frameServices);
}

}  // namespace ProgramWiring
