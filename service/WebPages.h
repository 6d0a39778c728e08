#pragma once
// The service's own web pages: the QR sign-in (the code is shown by the program, confirmed here
// by the account holder), and the user page that the program opens through a one-time code.
#include "service/AccountApi.h"
#include "service/HttpRoutes.h"
#include "service/ServiceContext.h"

class WebPages {
public:
    WebPages(ServiceContext& context, AccountApi& accounts) : m_ctx(context), m_accounts(accounts) {}
    void Register(HttpRoutes& routes);

private:
    void QrCode(const HttpRequest& req, HttpResponse& res);
    void QrResult(const HttpRequest& req, HttpResponse& res);
    void QrPage(const HttpRequest& req, HttpResponse& res);
    void QrConfirm(const HttpRequest& req, HttpResponse& res);
    void QrSendCode(const HttpRequest& req, HttpResponse& res);
    // The phone page's forms: password or a mailed code, or, once sent, the code's field.
    static std::string QrForm(const std::string& code, const std::string& account, bool codeSent);
    void PageCode(const HttpRequest& req, HttpResponse& res);
    void UserPage(const HttpRequest& req, HttpResponse& res);
    void UserPassword(const HttpRequest& req, HttpResponse& res);
    void UserSignOut(const HttpRequest& req, HttpResponse& res);
    int64_t SessionAccount(const HttpRequest& req);
    void Page(HttpResponse& res, int status, const std::string& title, const std::string& body);

    ServiceContext& m_ctx;
    AccountApi& m_accounts;
};

std::string HtmlEscape(const std::string& text);
