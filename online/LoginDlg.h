#pragma once
// The sign-in dialog: the user types an e-mail address or mobile number and goes on with the
// password of a registered account, or with a verification code the service mails (an account
// it does not know yet is registered by the code). Every request runs on a worker while the
// dialog shows that it waits and offers Cancel; a refusal is told with its own message.
#include <QDialog>

class CAccountClient;
class CAccountRequest;
class CLoadingWnd;
class CPlaceholderEdit;
class CQrCodeWnd;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    enum Page { kAccountPage, kPasswordPage, kCodePage };
    // The QR tab (shown first) and the tab of the e-mail address or mobile number.
    enum Tab { kQrTab, kAccountTab };
    // Seconds before another code may be asked for.
    static constexpr int kResendSeconds = 180;

    CLoginDlg(CAccountClient* account, QWidget* parent = nullptr);
    ~CLoginDlg() override;

    Page CurrentPage() const;
    Tab CurrentTab() const;
    QString Account() const { return m_account; }
    int SecondsBeforeResend() const { return m_countdown; }
    // One second of the resend countdown (the countdown's timer calls it).
    void CountDown();

private:
    QWidget* MakeTabRow();
    QWidget* MakeQrPage();
    void ShowTab(Tab tab);
    void OnQrSignedIn(int result);
    QWidget* MakeAccountPage();
    QWidget* MakePasswordPage();
    QWidget* MakeCodePage();
    void ShowPage(Page page);
    void OnAccountChanged();
    void OnNext();
    void OnPasswordSignIn();
    void OnCodeChanged();
    void OnResend();
    void SwitchToCode();
    // Asks the service for a new sign-in code; the code page is shown first when asked to.
    void RequestCode(bool showCodePage);
    void SwitchToPassword();
    void GoBack();
    void StartCountdown();
    void ShowCountdown();
    void SetBusy(bool busy);
    void ShowLoading(bool shown);
    void OnCancel();
    void ShowError(const QString& text);
    void SignedIn(int result);

    CAccountClient* m_accountClient;
    CAccountRequest* m_request;
    QString m_account;
    int m_countdown = kResendSeconds;
    QStackedWidget* m_tabs = nullptr;
    QPushButton* m_qrTabButton = nullptr;
    QPushButton* m_accountTabButton = nullptr;
    CQrCodeWnd* m_qr = nullptr;
    QStackedWidget* m_pages = nullptr;
    CPlaceholderEdit* m_accountEdit = nullptr;
    QLabel* m_invalidHint = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_passwordPrompt = nullptr;
    CPlaceholderEdit* m_passwordEdit = nullptr;
    QPushButton* m_signIn = nullptr;
    QLabel* m_codePrompt = nullptr;
    CPlaceholderEdit* m_codeEdit = nullptr;
    QLabel* m_countdownLabel = nullptr;
    QPushButton* m_resend = nullptr;
    QPushButton* m_toPassword = nullptr;
    QTimer* m_timer = nullptr;
    // Turns over the pages while a request runs; made for each request and gone after it.
    CLoadingWnd* m_loading = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_error = nullptr;
    // What the service said of the account last typed: registered, with a password.
    bool m_hasPassword = false;
};
