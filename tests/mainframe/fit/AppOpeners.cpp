// The link prompts: trusting a web site and a file to launch, and the link settings.
#include <QRadioButton>

#include "FitOpeners.h"
#include "app/prompts/OrvEdt_LinkSettingDlg.h"
#include "app/prompts/OrvEdt_TrustLanchFileDlg.h"
#include "app/prompts/OrvEdt_TrustWebSiteDlg.h"

FIT_OPENER(TrustWebSite)
{
    COrvEdt_TrustWebSiteDlg dialog(run.Frame());
    dialog.m_address = QStringLiteral("https://www.example.com/reports/2026/quarterly.html");
    // DoModal holds the caller until the dialog closes, so the check goes in as a second callback,
    // to run while the dialog is open. The address is set beforehand so that it is there when the
    // dialog opens.
    run.WithModal([&] { dialog.DoModal(); }, [&](QWidget*) { run.Check(&dialog, QStringLiteral("trust web site")); });
}

FIT_OPENER(TrustLaunchFile)
{
    COrvEdt_TrustLanchFileDlg dialog(run.Frame());
    dialog.m_path = QStringLiteral("/home/user/Documents/Quarterly report 2026 (final).xlsx");
    run.WithModal([&] { dialog.DoModal(); }, [&](QWidget*) { run.Check(&dialog, QStringLiteral("trust file launch")); });
}

FIT_OPENER(LinkSettings)
{
    COrvEdt_LinkSettingDlg dialog(run.Frame());
    run.WithModal([&] { dialog.DoModal(); },
                  [&](QWidget*) {
                      // All three actions are clicked in one open dialog, so each check after the
                      // first also covers the switch from the previous action.
                      for (int action : {COrvEdt_LinkSettingDlg::kGoToView, COrvEdt_LinkSettingDlg::kOpenWebPage,
                                         COrvEdt_LinkSettingDlg::kOpenFile}) {
                          dialog.ActionButton(action)->click();
                          // Lets events queued by the click run before the dialog is checked.
                          run.ProcessEvents(20);
                          run.Check(&dialog, QStringLiteral("link settings, action %1").arg(action));
                      }
                  });
}
