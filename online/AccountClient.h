#pragma once
// The user's account with the web service: who is signed in, the access token the online features
// send, and the session that survives a restart in the enciphered file "license" of the user's data
// folder. One object for the process; the UI thread, the start-up sign-in and the login dialog's
// workers use it at once, so every field is read and written under one mutex, while the requests
// themselves run without holding it. All request calls block the calling thread.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

// What a finished request left behind for the login dialog's message.
enum class AccountFailure {
    None,
    Refused,       // the service refused the sign-in: its errCode tells why
    Network,       // no reply, another status than 200, or a reply that is not JSON
    AccountInfo,   // signed in, but the account information could not be fetched
};

class CAccountClient {
public:
    // sessionPath: the session file; empty means the one in the user's data folder.
    explicit CAccountClient(const QString& sessionPath = QString());
    CAccountClient(const CAccountClient&) = delete;
    CAccountClient& operator=(const CAccountClient&) = delete;

    static QString DefaultSessionPath();
    QString SessionPath() const { return m_sessionPath; }

    bool IsLoggedIn() const { return m_loggedIn.load(); }
    QString Token() const;
    QString AccountName() const;
    int LastErrorCode() const;
    AccountFailure LastFailure() const;
    // The message the login dialogs show for the last failed request; "" when none applies.
    QString LastErrorText() const;

    // The session file. Reading fills the fields from it and answers true when it holds a session;
    // a file that is missing, or that deciphers to no session line, is no session.
    bool ReadSessionFile();
    void WriteSession(const QString& account, const QByteArray& token, const QByteArray& expiry,
                      const QByteArray& refreshToken) const;
    void DeleteSessionFile() const;

    // Requests. The results are 1 on success, else 0. `cancelled` (may be null), once set, makes
    // the call take nothing over from a reply that arrives afterwards.
    int LoginWithPassword(const QString& account, const QString& password, const std::atomic<bool>* cancelled = nullptr);
    int LoginWithCode(const QString& account, const QString& code, const std::atomic<bool>* cancelled = nullptr);
    // Takes over the sign-in that a reply of the service carries (the password, code and QR
    // sign-ins answer alike): the tokens, the account information and the session file.
    int ApplyLoginReply(const QByteArray& reply, const std::atomic<bool>* cancelled = nullptr);
    int FetchAccountInfo();
    int RefreshToken();
    // The service answered a request sent with the access token `expired` with code 1003: a new
    // token is fetched unless another request has done so meanwhile. 1 when a newer token is there.
    int RenewToken(const QString& expired);
    // Runs a request of an online feature with the access token. A request whose answer says that
    // the token has expired (it sets *expired) is sent once more with a renewed token; its result
    // is the request's.
    int RunWithToken(const std::function<int(const QString& token, bool* expired)>& request);
    void Logout();
    int LoginWithStoredSession();
    // A one-time address of the user's account page (the token stays out of the browser); "" on failure.
    QString FetchUserPageAddress();

    // Plain-text form of the session file (exposed for the file's round trip).
    static QByteArray BuildSessionText(const QString& account, const QByteArray& token, const QByteArray& expiry,
                                       const QByteArray& refreshToken);

private:
    int Login(const QString& account, const QString& secret, bool isCode, const std::atomic<bool>* cancelled);
    int FetchAccountInfoOnce(bool mayRefresh);
    void SetFailure(AccountFailure failure, int code = 0xFFFF);
    QByteArray SessionKey() const;

    const QString m_sessionPath;
    mutable std::mutex m_mutex;
    // Refreshes one at a time: the service ends a refresh token with its first use, so a second
    // refresh with the same one would end the session.
    std::mutex m_refreshMutex;
    std::atomic<bool> m_loggedIn{false};
    QString m_userName;
    QString m_accountName;
    QString m_mobile;
    QByteArray m_tokenExpiry;
    QByteArray m_refreshToken;
    QByteArray m_token;
    int m_lastErrorCode = 0xFFFF;
    AccountFailure m_lastFailure = AccountFailure::None;
};

// The account as it is compared and sent: without surrounding blanks, an e-mail address in lower case.
QString NormalizedAccount(const QString& text);
// Syntax checks of what the user types as the account (an e-mail address in any case).
bool IsMobileNumber(const QString& text);
bool IsEmailAddress(const QString& text);
bool IsValidAccount(const QString& text);
// Whether the service knows the account and whether it has a password; false when it did not answer.
bool CheckUser(const QString& account, bool* registered, bool* hasPassword);
// Has the service send a sign-in code to the account; false when it refused or did not answer.
bool SendLoginCode(const QString& account);
