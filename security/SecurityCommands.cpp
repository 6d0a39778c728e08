#include "security/SecurityCommands.h"

#include <QMessageBox>

#include "contracts/CommandIds.h"
#include "contracts/IHost.h"
#include "document/model/OrvendPDFDoc.h"
#include "engine/IPD_Document.h"
#include "security/DocumentPropertiesDlg.h"
#include "security/PasswordMenuPane.h"
#include "security/PasswordPromptDlg.h"
#include "security/PasswordProtectionDlg.h"
#include "security/SecurityQuestionDlg.h"
#include "services/LangService.h"

namespace {
constexpr int kOpenPasswordTries = 3;

QWidget* OwnerOf(COrvendPDFDoc* document)
{
    return document ? document->Services().PromptOwner() : nullptr;
}
}  // namespace

bool CSecurityCommands::UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked)
{
    auto* doc = dynamic_cast<COrvendPDFDoc*>(document);
    switch (commandId) {
    case cmd::kPasswordProtect:
    case cmd::kDocumentProperties:
    case cmd::kPageViewProperties: *enabled = doc && doc->GetEngineDocument(); break;
    case cmd::kRemovePassword:
        *enabled = doc && doc->GetEngineDocument() && doc->GetEngineDocument()->IsEncrypted();
        break;
    default: return false;
    }
    *checked = false;
    return true;
}

bool CSecurityCommands::ExecuteCommand(IDocument* document, unsigned commandId)
{
    auto* doc = dynamic_cast<COrvendPDFDoc*>(document);
    switch (commandId) {
    case cmd::kPasswordProtect: OnPasswordProtection(doc); return true;
    case cmd::kRemovePassword: OnRemovePassword(doc); return true;
    case cmd::kDocumentProperties:
    case cmd::kPageViewProperties: ShowProperties(doc, 0); return true;
    default: return false;
    }
}

void CSecurityCommands::OnPasswordProtection(COrvendPDFDoc* document)
{
    const QRect button = m_host ? m_host->GetCommandButtonRect(cmd::kPasswordProtect) : QRect();
    if (!document || !document->GetEngineDocument() || button.isEmpty())
        return;
    CPasswordMenuPane pane(OwnerOf(document));
    pane.SetAnchor(QPoint(button.center().x(), button.bottom() + 1));
    switch (pane.DoModal()) {
    case CPasswordMenuPane::OpenPassword: ProtectWithDialog(document, CPasswordProtectionDlg::OpenTab); break;
    case CPasswordMenuPane::Permissions: ProtectWithDialog(document, CPasswordProtectionDlg::PermissionTab); break;
    case CPasswordMenuPane::SecurityProperties: ShowProperties(document, kSecurityTab); break;
    default: break;
    }
}

bool CSecurityCommands::KnownOpenPassword(COrvendPDFDoc* document, QString* password)
{
    IPD_Document* engine = document->GetEngineDocument();
    if (!engine->IsEncrypted() || engine->VerifyPassword(nullptr, 0, 0))
        return true;  // no open password to keep
    if (!document->GetSecurity()->openPassword.isEmpty()) {
        *password = document->GetSecurity()->openPassword;
        return true;
    }
    // Opened with the owner password: the open password cannot be read back from the file.
    for (int i = 0; i < kOpenPasswordTries; ++i) {
        CPasswordPromptDlg prompt(OwnerOf(document));
        prompt.m_mode = CPasswordPromptDlg::OpenPassword;
        prompt.SetTexts(document->GetTitle(), LangText(64425), QString());
        if (prompt.DoModal() != CPasswordPromptDlg::IDOK)
            return false;
        const QByteArray typed = prompt.m_password.toUtf8();
        if (!typed.isEmpty() && engine->VerifyPassword(typed.constData(), int(typed.size()), 0)) {
            *password = prompt.m_password;
            return true;
        }
    }
    return false;
}

void CSecurityCommands::ProtectWithDialog(COrvendPDFDoc* document, int tab)
{
    IPD_Document* engine = document->GetEngineDocument();
    const QString openedWith = document->GetOpenPassword();
    if (!openedWith.isEmpty()) {
        CSecurityQuestionDlg question(CSecurityQuestionDlg::ChangeSecurity, OwnerOf(document));
        if (question.DoModal() != CSecurityQuestionDlg::IDOK)
            return;
    }
    CPasswordProtectionDlg dialog(tab, OwnerOf(document));
    if (engine->HasOwnerRights()) {
        // The password that opened the file is the owner's; the open password is kept as it is.
        dialog.m_permissionPassword = openedWith;
        if (!KnownOpenPassword(document, &dialog.m_openPassword))
            return;
    } else {
        dialog.m_openPassword = openedWith;
    }
    dialog.SetDocument(engine);
    if (dialog.DoModal() != CPasswordProtectionDlg::IDOK)
        return;

    DocSecuritySettings* settings = document->GetSecurity();
    settings->mode = DocSecuritySettings::SetPasswords;
    settings->openPasswordSet = dialog.m_openPasswordChanged;
    settings->openPassword = dialog.m_openPassword;
    settings->permissionPasswordSet = dialog.m_permissionPasswordChanged;
    settings->permissionPassword = dialog.m_permissionPassword;
    settings->permissions = dialog.m_permissions;
    settings->cipher = dialog.m_algorithm;
    settings->keyLength = dialog.m_keyLength;
    settings->encryptMetadata = dialog.m_metadataNotEncrypted == 0 ? 1 : 0;
    document->SetModified(1);
    OfferSave(document, settings->openPasswordSet && !settings->openPassword.isEmpty() ? LangText(34463) : QString());
}

void CSecurityCommands::OnRemovePassword(COrvendPDFDoc* document)
{
    if (!document || !document->GetEngineDocument())
        return;
    CSecurityQuestionDlg question(CSecurityQuestionDlg::RemoveSecurity, OwnerOf(document));
    if (question.DoModal() != CSecurityQuestionDlg::IDOK)
        return;
    if (!document->GetEngineDocument()->HasOwnerRights() && !document->HasOwnerRights()) {
        document->AskOwnerPassword();
        if (!document->HasOwnerRights()) {
            QMessageBox::warning(OwnerOf(document), QStringLiteral("OrvendPDF"), LangText(34135));
            return;
        }
    }
    document->GetSecurity()->mode = DocSecuritySettings::RemoveSecurity;
    document->SetModified(1);
    OfferSave(document, LangText(34322));
}

void CSecurityCommands::OfferSave(COrvendPDFDoc* document, const QString& message)
{
    CSecurityQuestionDlg hint(CSecurityQuestionDlg::SaveHint, OwnerOf(document));
    hint.SetMessage(message);
    if (hint.DoModal() == CSecurityQuestionDlg::IDOK)
        document->Save();
}

void CSecurityCommands::ShowProperties(COrvendPDFDoc* document, int tab)
{
    CDocumentPropertiesDlg dialog(OwnerOf(document));
    dialog.SetDocument(document);
    dialog.SetCurrentTab(tab);
    dialog.SetChangeSettings([this, document] { ProtectWithDialog(document, CPasswordProtectionDlg::OpenTab); });
    dialog.DoModal();
}
