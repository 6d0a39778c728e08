#pragma once
// The pop-up under the title bar's account button while a user is signed in: who it is, a way
// to the account's page on the service's site, and sign-out. A click outside closes it.
// The page is opened through a one-time page code the service hands out, so the access token
// never travels in a browser address (where history and logs would keep it).
#include <QDialog>
#include <QUrl>

#include <functional>

class CAccountClient;
class CAccountRequest;
class CIconTextStatic;
class CLoadingWnd;
class QLabel;
class QPushButton;

class CAccountPopup : public QDialog {
    Q_OBJECT
public:
    // openUrl shows an address in the user's browser. anchor: the button's rectangle on screen.
    CAccountPopup(CAccountClient* account, std::function<void(const QUrl&)> openUrl, const QRect& anchor,
                  QWidget* parent = nullptr);
    ~CAccountPopup() override;

private:
    void OnUserPage();
    void OnSignOut();
    void SetBusy(bool busy);
    void MakeHeader();

    CAccountClient* m_account;
    std::function<void(const QUrl&)> m_openUrl;
    CAccountRequest* m_request;
    CIconTextStatic* m_header = nullptr;
    QPushButton* m_signOut = nullptr;
    QLabel* m_status = nullptr;
    // Turns over the pop-up while a request runs; made for each request and gone after it.
    CLoadingWnd* m_loading = nullptr;
};
