// The translation's prompts and the sign-in dialog's e-mail tab.
#include <QPushButton>

#include "FitOpeners.h"
#include "online/AccountClient.h"
#include "online/LoginDlg.h"
#include "online/TransPromptDlg.h"
#include "online/TranslationKeysDlg.h"

FIT_OPENER(TranslationPrompt)
{
    CTransPromptDlg dialog(run.Frame());
    run.CheckShown(&dialog, QStringLiteral("translation tips"));
}

FIT_OPENER(TranslationKeys)
{
    CTranslationKeysDlg dialog(run.Frame());
    run.CheckShown(&dialog, QStringLiteral("translation keys"));
}

// The sign-in dialog on its second tab, where the user types an e-mail address or mobile number
// into a box whose hint says so (the account command opens it on the QR tab).
FIT_OPENER(SignInAccountTab)
{
    CAccountClient account(run.Scratch(QStringLiteral("sign-in session")));
    CLoginDlg dialog(&account, run.Frame());
    run.WithModal([&] { dialog.exec(); },
                  [&](QWidget* modal) {
                      auto* tab = modal->findChild<QPushButton*>(QStringLiteral("accountTabButton"));
                      if (!tab) {
                          run.Fault(QStringLiteral("sign-in: no e-mail tab"));
                          return;
                      }
                      run.Click(tab, tab->rect().center());
                      run.ProcessEvents(30);
                      run.Check(modal, QStringLiteral("sign-in, e-mail tab"));
                  });
}
