#pragma once
// The service's own web pages: the QR sign-in (the code is shown by the program, confirmed here
// by the account holder), and the user page that the program opens through a one-time code.
#include "service/AccountApi.h"
#include "service/ServiceContext.h"

class WebPages {
public:
    WebPages(ServiceContext& context, AccountApi& accounts) : m_ctx(context), m_accounts(accounts) {}
    void Register(httplib::Server& server);

private:
    void QrCode(const httplib::Request& req, httplib::Response& res);
    void QrResult(const httplib::Request& req, httplib::Response& res);
    void QrPage(const httplib::Request& req, httplib::Response& res);
    void QrConfirm(const httplib::Request& req, httplib::Response& res);
    void QrSendCode(const httplib::Request& req, httplib::Response& res);
    // The phone page's forms: password or a mailed code, or, once sent, the code's field.
    static std::string QrForm(const std::string& code, const std::string& account, bool codeSent);
    void PageCode(const httplib::Request& req, httplib::Response& res);
    void UserPage(const httplib::Request& req, httplib::Response& res);
    void UserPassword(const httplib::Request& req, httplib::Response& res);
    void UserSignOut(const httplib::Request& req, httplib::Response& res);
    int64_t SessionAccount(const httplib::Request& req);
    void Page(httplib::Response& res, int status, const std::string& title, const std::string& body);

    ServiceContext& m_ctx;
    AccountApi& m_accounts;
};

std::string HtmlEscape(const std::string& text);
