// The protection prompts, each with every message it can show.
#include <QFileInfo>

#include "FitOpeners.h"
#include "document/view/OrvEdt_PDFView.h"
#include "program/OrvendPDFApp.h"
#include "security/PasswordPromptDlg.h"
#include "security/PlaceSignTool.h"
#include "security/SecurityQuestionDlg.h"
#include "security/SignActionPane.h"
#include "security/SignatureModule.h"
#include "services/LangService.h"

namespace {
// A file name as users give them: the open-password message names it.
const QString kFileName = QStringLiteral("Quarterly report 2026 (final).pdf");
}  // namespace

// Opening a protected file, inserting from one and adding one to a batch ask for its open
// password by name; a document opened with its owner password asks for it to keep it; the
// permission password has its own message.
FIT_OPENER(PasswordPrompt)
{
    const struct {
        int mode;
        QString message;
        const char* what;
    } prompts[] = {{CPasswordPromptDlg::OpenPassword, QString(), "open password"},
                   {CPasswordPromptDlg::OpenPassword, LangText(64425), "open password to keep"},
                   {CPasswordPromptDlg::PermissionPassword, QString(), "permission password"}};
    for (const auto& p : prompts) {
        CPasswordPromptDlg prompt(run.Frame());
        prompt.m_mode = p.mode;
        prompt.SetTexts(kFileName, p.message, QString());
        run.WithModal([&] { prompt.DoModal(); },
                      [&](QWidget* modal) { run.Check(modal, QStringLiteral("password prompt, ") + QLatin1String(p.what)); });
    }
}

// The change-security question, the save hint ("now protected") and the removal question.
FIT_OPENER(SecurityQuestion)
{
    const struct {
        CSecurityQuestionDlg::Kind kind;
        const char* what;
    } boxes[] = {{CSecurityQuestionDlg::ChangeSecurity, "change security"},
                 {CSecurityQuestionDlg::SaveHint, "now protected"},
                 {CSecurityQuestionDlg::RemoveSecurity, "remove security"}};
    for (const auto& b : boxes) {
        CSecurityQuestionDlg box(b.kind, run.Frame());
        run.WithModal([&] { box.DoModal(); },
                      [&](QWidget*) {
                          run.Check(&box, QStringLiteral("security question, ") + QLatin1String(b.what),
                                    {box.CloseRect()});
                      });
    }
}

// The pane over a placed signature, with its delete button.
FIT_OPENER(SignActionPane)
{
    auto* module = static_cast<CSignatureModule*>(run.App()->FindModule("Signature"));
    if (!module || !module->Tool() || !run.ActivePageView()) {
        run.Fault(QStringLiteral("sign action pane: no signature tool"));
        return;
    }
    CSignActionPane pane(module->Tool(), run.ActivePageView(), run.ActivePageView());
    pane.resize(pane.sizeHint());
    run.CheckShown(&pane, QStringLiteral("sign action pane"));
}
