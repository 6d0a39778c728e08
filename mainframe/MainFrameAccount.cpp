// The title bar's account button: the sign-in dialog, or the account pop-up once signed in.
#include "mainframe/MainFrame.h"

#include "mainframe/TitleBar.h"

#include "online/AccountClient.h"
#include "online/AccountPopup.h"
#include "online/LoginDlg.h"

#include "contracts/CommandIds.h"
#include "services/LangService.h"
#include "uikit/UiButton.h"

void CMainFrame::UpdateAccountButton()
{
    if (!m_titleBar)
        return;
    const CAccountClient* account = m_services.account;
    const QString name = account && account->IsLoggedIn() ? account->AccountName() : QString();
    m_titleBar->SetAccountButtonText(name.isEmpty() ? LangText(33081) : name);
}

void CMainFrame::OnAccountButton()
{
    CAccountClient* account = m_services.account;
    if (!account)
        return;
    if (!account->IsLoggedIn()) {
        // A sign-in only captions the button: a pop-up that opened by itself took the key the
        // user pressed after the code (Enter), and its Sign Out signed them out again.
        CLoginDlg dialog(account, this);
        dialog.exec();
    } else {
        QRect anchor;
        if (CUiButton* button = m_titleBar ? m_titleBar->FindTitleBarElement(cmd::kAccount) : nullptr)
            anchor = QRect(m_titleBar->mapToGlobal(button->GetRect().topLeft()), button->GetRect().size());
        CAccountPopup popup(account, m_services.openUrl, anchor, this);
        popup.exec();
    }
    UpdateAccountButton();
    if (m_services.accountChanged)
        m_services.accountChanged();
}
