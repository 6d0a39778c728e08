// The start page's small dialogs: the name dialog with each refusal it can show, the transfer
// wait and the cloud file question.
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "FitOpeners.h"
#include "home/cloud/OpenCloudFileDlg.h"
#include "home/lists/NameDlg.h"
#include "home/lists/TransferJob.h"
#include "home/lists/TransferWaitDlg.h"
#include "services/LangService.h"

namespace {
const QString kLongName = QStringLiteral("Quarterly report 2026 (final).pdf");

// The dialog as its caller makes it, refusing every text with the message; OK pressed shows it.
void CheckRefusal(IFitRun& run, unsigned title, unsigned label, const QString& refusal, const QString& where)
{
    CNameDlg dialog(LangText(title), LangText(label), QStringLiteral("report"), run.Frame());
    dialog.SetCheck([refusal](const QString&) { return refusal; });
    dialog.show();
    run.ProcessEvents(30);
    run.Check(&dialog, where);
    dialog.findChild<QLineEdit*>()->setText(QStringLiteral("report 2"));
    const auto buttons = dialog.findChildren<QPushButton*>();
    run.Click(buttons.front(), buttons.front()->rect().center());
    run.ProcessEvents(30);
    run.Check(&dialog, where + QStringLiteral(", refused"));
    dialog.close();
}
}  // namespace

// Rename in the recent list (an unusable name, a name taken) and a new classification (an empty
// name, a name taken).
FIT_OPENER(NameDialog)
{
    CheckRefusal(run, 32995, 34612, LangText(65804), QStringLiteral("rename, unusable name"));
    CheckRefusal(run, 32995, 34612, LangText(65805).arg(kLongName), QStringLiteral("rename, name taken"));
    CheckRefusal(run, 65817, 65818, LangText(65818), QStringLiteral("new classification, empty"));
    CheckRefusal(run, 65817, 65818, LangText(34277), QStringLiteral("new classification, taken"));
}

FIT_OPENER(TransferWait)
{
    CTransferWaitDlg dialog(std::make_shared<CTransferJob>(), run.Frame());
    run.CheckShown(&dialog, QStringLiteral("transfer wait"));
}

FIT_OPENER(OpenCloudFile)
{
    for (bool changed : {false, true}) {
        COpenCloudFileDlg dialog(changed, run.Frame());
        run.CheckShown(&dialog, QStringLiteral("open cloud file, changed %1").arg(changed));
    }
}
