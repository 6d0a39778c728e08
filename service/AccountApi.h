#pragma once
// Accounts and sessions: sign-in by password or code, account information, token refresh,
// sign-out, the account check and the code request.
#include "service/CodeSender.h"
#include "service/HttpRoutes.h"
#include "service/ServiceContext.h"

class AccountApi {
public:
    explicit AccountApi(ServiceContext& context) : m_ctx(context), m_sender(context.config) {}
    void Register(HttpRoutes& routes);

    // Issues a new access and refresh token pair and fills the sign-in reply's data; null when
    // the pair could not be written.
    Json::Value IssueTokens(int64_t accountId, const std::string& family = {});
    // Account id and disabled flag for an account text; nullopt when there is none.
    std::optional<std::pair<int64_t, bool>> FindAccount(const std::string& account);
    // Creates the account (mobile number or e-mail address) and returns its id (0: not written).
    int64_t CreateAccount(const std::string& account, const std::string& pwhash);
    static bool IsMobileNumber(const std::string& text);
    static bool IsPlausibleEmail(const std::string& text);

    // Sends a new sign-in code to the account; 200, or the HTTP status of the refusal with its
    // message (429: too many codes).
    // language: the language to write the message in (the program's interface language).
    int IssueCode(const std::string& account, const std::string& remoteAddress, std::string& message,
                  const std::string& language = {});
    // 0 when the code is the account's newest and valid (it is spent), else BadCode or CodeExpired,
    // or StoreFailed when what the check must record could not be written.
    int CheckCode(const std::string& account, const std::string& code);

    // Whether a sign-in (password or code, from the program or the QR page) may be tried now.
    // Attempts are bounded per client address and per account from each address, so that a
    // guesser's refusals do not lock the owner out of the owner's own address; past an account's
    // bound of failures from all addresses, the addresses that failed on it get one try a second
    // between them: a slowdown for a guesser with many addresses, none for the owner.
    bool MayTrySignIn(const std::string& account, const std::string& address);
    // Counts a failed sign-in for the slowdown.
    void SignInFailed(const std::string& account, const std::string& address);

    // Login error codes the clients show a message for.
    enum LoginError { StoreFailed = -1, BadPassword = 1, Disabled = 2, BadCode = 3, CodeExpired = 4, TooManyCodes = 5, BadMethod = 9 };

private:
    void Login(const HttpRequest& req, HttpResponse& res);
    void AccountInfo(const HttpRequest& req, HttpResponse& res);
    void Refresh(const HttpRequest& req, HttpResponse& res);
    void Quit(const HttpRequest& req, HttpResponse& res);
    void CheckUser(const HttpRequest& req, HttpResponse& res);
    void SendCode(const HttpRequest& req, HttpResponse& res);
    static void FailLogin(HttpResponse& res, int errCode, const std::string& message);

    ServiceContext& m_ctx;
    CodeSender m_sender;
};
