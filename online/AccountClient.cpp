#include "online/AccountClient.h"

#include "online/SessionCipher.h"
#include "online/SessionFile.h"

#include "services/AppSettings.h"
#include "services/HttpClient.h"
#include "services/LangService.h"
#include "services/WebServiceAddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <json/json.h>

namespace {

// The key every earlier copy of the program enciphered its session file with; an operator may set
// another one, at the price of the sessions stored under the old key.
constexpr char kBuiltinSessionKey[] = "QelvorTX.Pim.RundaWokz";
constexpr int kTokenExpired = 1003;

bool ParseReply(const QByteArray& text, Json::Value* value) {
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return !text.isEmpty() && reader->parse(text.constData(), text.constData() + text.size(), value, &errors) &&
           value->isObject();
}

std::string Member(const Json::Value& data, const char* name) {
    const Json::Value& value = data.isObject() ? data[name] : Json::Value::nullSingleton();
    return value.isString() ? value.asString() : std::string();
}

int IntMember(const Json::Value& object, const char* name) {
    const Json::Value& value = object.isObject() ? object[name] : Json::Value::nullSingleton();
    if (value.isInt())
        return value.asInt();
    if (value.isString())
        return QString::fromStdString(value.asString()).toInt();
    return 0;
}

QString Api(const QString& path) {
    const QString base = WebServiceApiBase();
    return base.isEmpty() ? QString() : base + path;
}

// Query values travel percent-encoded, so that "&", "#" or "+" in them cannot change the request.
QString QueryValue(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString CompactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return QString::fromStdString(Json::writeString(builder, value)) + QLatin1Char('\n');
}

// Session values are stored with ";", "%" and line ends percent-encoded, so that a value holding
// them comes back whole; values without them are stored as before.
QByteArray EscapeValue(const QByteArray& value) {
    QByteArray out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == ';' || c == '%' || c == '\r' || c == '\n')
            out += '%' + QByteArray(1, c).toHex().toUpper();
        else
            out += c;
    }
    return out;
}

QByteArray SessionValue(const QByteArray& line, const QByteArray& key, bool* found) {
    *found = false;
    if (!line.startsWith(key))
        return QByteArray();
    const int end = line.indexOf(';', key.size());
    if (end < 0)
        return QByteArray();
    *found = true;
    return QByteArray::fromPercentEncoding(line.mid(key.size(), end - key.size()));
}

} // namespace

CAccountClient::CAccountClient(const QString& sessionPath)
    : m_sessionPath(sessionPath.isEmpty() ? DefaultSessionPath() : sessionPath)
{
}

QString CAccountClient::DefaultSessionPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/OrvendPDF/license");
}

QString CAccountClient::Token() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return QString::fromLatin1(m_token);
}

QString CAccountClient::AccountName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accountName;
}

int CAccountClient::LastErrorCode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastErrorCode;
}

AccountFailure CAccountClient::LastFailure() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastFailure;
}

QString CAccountClient::LastErrorText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    switch (m_lastFailure) {
    case AccountFailure::None: return QString();
    case AccountFailure::Network: return LangText(64800);
    case AccountFailure::AccountInfo: return LangText(64801);
    case AccountFailure::Refused: break;
    }
    switch (m_lastErrorCode) {
    case 1: return LangText(34419);
    case 2: return LangText(34420);
    case 3: return LangText(34422);
    case 4: return LangText(34423);
    case 5: return LangText(34421);
    case 9: return LangText(34424);
    default: return LangText(64802);
    }
}

void CAccountClient::SetFailure(AccountFailure failure, int code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastFailure = failure;
    m_lastErrorCode = code;
}

QByteArray CAccountClient::SessionKey() const
{
    const QString key = CAppSettings().GetString(QStringLiteral("Online"), QStringLiteral("SessionKey"),
                                                 QString::fromLatin1(kBuiltinSessionKey));
    return key.isEmpty() ? QByteArray(kBuiltinSessionKey) : key.toUtf8();
}

QByteArray CAccountClient::BuildSessionText(const QString& account, const QByteArray& token, const QByteArray& expiry,
                                            const QByteArray& refreshToken)
{
    // "Pwd=" stays empty: the refresh token keeps the session, the password is never stored.
    return "User=" + EscapeValue(account.toUtf8()) + ";\r\nPwd=;\r\nTocken=" + EscapeValue(token) +
           ";\r\nTockenExpireDate=" + EscapeValue(expiry) + ";\r\nRefreshToken=" + EscapeValue(refreshToken) + ";\r\n";
}

bool CAccountClient::ReadSessionFile()
{
    QByteArray stored;
    if (!ReadSessionFileBytes(m_sessionPath, &stored))
        return false;
    const QByteArray text = ArcFourCrypt(stored, SessionKey());
    QString account;
    QByteArray token, expiry, refresh;
    bool found = false;
    for (int start = 0, end; (end = text.indexOf("\r\n", start)) > 0; start = end + 2) {
        const QByteArray line = text.mid(start, end - start);
        QByteArray value = SessionValue(line, "User=", &found);
        if (found)
            account = QString::fromUtf8(value);
        value = SessionValue(line, "NickName=", &found);
        if (found)
            account = QString::fromUtf8(value);
        value = SessionValue(line, "Tocken=", &found);
        if (found)
            token = value;
        value = SessionValue(line, "TockenExpireDate=", &found);
        if (found)
            expiry = value;
        value = SessionValue(line, "RefreshToken=", &found);
        if (found)
            refresh = value;
    }
    // A token is printable ASCII; anything else is a damaged file or one of another key.
    for (const char c : token)
        if (c < 0x21 || c > 0x7e)
            return false;
    if (token.isEmpty())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accountName = account;
    m_token = token;
    m_tokenExpiry = expiry;
    m_refreshToken = refresh;
    return true;
}

void CAccountClient::WriteSession(const QString& account, const QByteArray& token, const QByteArray& expiry,
                                  const QByteArray& refreshToken) const
{
    const QFileInfo info(m_sessionPath);
    if (!QDir().mkpath(info.absolutePath()))
        return;
    const QByteArray bytes = ArcFourCrypt(BuildSessionText(account, token, expiry, refreshToken), SessionKey());
    WriteSessionFileBytes(m_sessionPath, bytes);
}

void CAccountClient::DeleteSessionFile() const
{
    QFile::remove(m_sessionPath);
}

int CAccountClient::LoginWithPassword(const QString& account, const QString& password, const std::atomic<bool>* cancelled)
{
    return Login(account, password, false, cancelled);
}

int CAccountClient::LoginWithCode(const QString& account, const QString& code, const std::atomic<bool>* cancelled)
{
    return Login(account, code, true, cancelled);
}

int CAccountClient::Login(const QString& account, const QString& secret, bool isCode, const std::atomic<bool>* cancelled)
{
    Json::Value body;
    body["account"] = NormalizedAccount(account).toStdString();
    body["clientType"] = "WINDOWS";
    body["loginType"] = isCode ? "CODE" : "PWD";
    body["codeOrPwd"] = secret.toStdString();
    QByteArray reply;
    const QString url = Api(QStringLiteral("/api/login"));
    if (url.isEmpty() || HttpPostJsonEx(url, QString(), CompactJson(body), reply) != 1) {
        SetFailure(AccountFailure::Network);
        return 0;
    }
    return ApplyLoginReply(reply, cancelled);
}

int CAccountClient::ApplyLoginReply(const QByteArray& reply, const std::atomic<bool>* cancelled)
{
    Json::Value root;
    if (!ParseReply(reply, &root)) {
        SetFailure(AccountFailure::Network);
        return 0;
    }
    const Json::Value& data = root["data"];
    if (!root["successful"].asBool()) {
        SetFailure(AccountFailure::Refused, IntMember(data, "errCode"));
        m_loggedIn = false;
        return 0;
    }
    const QByteArray token = QByteArray::fromStdString(Member(data, "token"));
    if (cancelled && cancelled->load()) {
        // The user gave up waiting: the new session is ended rather than taken over.
        QByteArray ignored;
        HttpPostEmptyJson(Api(QStringLiteral("/api/quit")), QString::fromLatin1(token), ignored);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_token = token;
        m_tokenExpiry = QByteArray::fromStdString(Member(data, "tokenExpireTime"));
        m_refreshToken = QByteArray::fromStdString(Member(data, "refreshToken"));
        m_accountName.clear();
    }
    // Signed in only once the account is known: a sign-in whose account information fails leaves
    // nobody signed in and no session behind.
    if (FetchAccountInfoOnce(true) != 1) {
        QByteArray ignored;
        HttpPostEmptyJson(Api(QStringLiteral("/api/quit")), Token(), ignored);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_token.clear();
        m_tokenExpiry.clear();
        m_refreshToken.clear();
        m_lastFailure = AccountFailure::AccountInfo;
        m_loggedIn = false;
        // A refresh on the way may have stored the pair: it is ended, so is its file.
        QFile::remove(m_sessionPath);
        return 0;
    }
    SetFailure(AccountFailure::None);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loggedIn = true;
    WriteSession(m_accountName, m_token, m_tokenExpiry, m_refreshToken);
    return 1;
}

int CAccountClient::FetchAccountInfo()
{
    return FetchAccountInfoOnce(true);
}

int CAccountClient::FetchAccountInfoOnce(bool mayRefresh)
{
    const QString url = Api(QStringLiteral("/api/account/accountInfo"));
    const QString token = Token();
    QByteArray reply;
    Json::Value root;
    // The service answers an expired token with status 200 and code 1003, another refusal with 401.
    if (url.isEmpty() || HttpGetWithHeaders(url, QStringLiteral("Authorization: ") + token, reply, nullptr) != 1 ||
        !ParseReply(reply, &root)) {
        SetFailure(AccountFailure::Network);
        return 0;
    }
    if (root["successful"].asBool()) {
        const Json::Value& data = root["data"];
        std::lock_guard<std::mutex> lock(m_mutex);
        m_userName = QString::fromStdString(Member(data, "username"));
        m_mobile = QString::fromStdString(Member(data, "mobile"));
        m_accountName = QString::fromStdString(Member(data, "email"));
        if (m_accountName.isEmpty())
            m_accountName = !m_userName.isEmpty() ? m_userName : m_mobile;
        return 1;
    }
    SetFailure(AccountFailure::AccountInfo);
    if (!mayRefresh || IntMember(root, "code") != kTokenExpired)
        return 0;
    bool noRefreshToken = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        noRefreshToken = m_refreshToken.isEmpty();
    }
    if (noRefreshToken) {
        m_loggedIn = false;
        DeleteSessionFile();
        return 0;
    }
    return RenewToken(token) == 1 ? FetchAccountInfoOnce(false) : 0;
}

int CAccountClient::RenewToken(const QString& expired)
{
    std::lock_guard<std::mutex> serial(m_refreshMutex);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_token.isEmpty() && QString::fromLatin1(m_token) != expired)
            return 1;  // another request renewed it while this one waited
    }
    return RefreshToken();
}

int CAccountClient::RunWithToken(const std::function<int(const QString& token, bool* expired)>& request)
{
    // Each request renews at most once: a token that expires again at once (a service whose
    // tokens live no time) ends in a failure, not in a loop.
    const QString token = Token();
    bool expired = false;
    const int result = request(token, &expired);
    if (!expired || RenewToken(token) != 1)
        return result;
    expired = false;
    return request(Token(), &expired);
}

int CAccountClient::RefreshToken()
{
    QByteArray refresh;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        refresh = m_refreshToken;
    }
    const QString url = Api(QStringLiteral("/api/refresh?refreshToken=") + QueryValue(QString::fromLatin1(refresh)));
    QByteArray reply;
    Json::Value root;
    if (url.isEmpty() || HttpPostJsonEx(url, QString(), QStringLiteral("{}"), reply) != 1 || !ParseReply(reply, &root)) {
        SetFailure(AccountFailure::Network);
        return 0;
    }
    const Json::Value& data = root["data"];
    if (!root["successful"].asBool()) {
        SetFailure(AccountFailure::Refused, IntMember(data, "errCode"));
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_token = QByteArray::fromStdString(Member(data, "token"));
    m_tokenExpiry = QByteArray::fromStdString(Member(data, "tokenExpireTime"));
    // The service ends the old refresh token with this answer: the new one is kept, in memory too,
    // so that a later sign-out or save does not hand back a spent token.
    m_refreshToken = QByteArray::fromStdString(Member(data, "refreshToken"));
    WriteSession(m_accountName, m_token, m_tokenExpiry, m_refreshToken);
    return 1;
}

void CAccountClient::Logout()
{
    DeleteSessionFile();
    QByteArray token;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        token = m_token;
    }
    if (token.isEmpty())
        return;
    m_loggedIn = false;
    const QString url = Api(QStringLiteral("/api/quit"));
    QByteArray reply;
    if (!url.isEmpty())
        HttpPostEmptyJson(url, QString::fromLatin1(token), reply);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_token.clear();
    m_tokenExpiry.clear();
    m_refreshToken.clear();
    m_accountName.clear();
}

int CAccountClient::LoginWithStoredSession()
{
    if (!ReadSessionFile()) {
        m_loggedIn = false;
        return 0;
    }
    m_loggedIn = true;
    return FetchAccountInfo();
}

QString CAccountClient::FetchUserPageAddress()
{
    const QString url = Api(QStringLiteral("/api/account/pageCode"));
    QString address;
    RunWithToken([&](const QString& token, bool* expired) {
        QByteArray reply;
        Json::Value root;
        if (url.isEmpty() || HttpPostEmptyJson(url, token, reply) != 1 || !ParseReply(reply, &root))
            return 0;
        if (!root["successful"].asBool()) {
            *expired = IntMember(root, "code") == kTokenExpired;
            return 0;
        }
        address = QString::fromStdString(Member(root["data"], "url"));
        return 1;
    });
    return address;
}

bool IsMobileNumber(const QString& text)
{
    if (text.size() != 11 || text[0] != QLatin1Char('1'))
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

namespace {

bool IsLowerOrDigit(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool IsLocalPart(const QString& local) {
    if (local.size() < 2 || local.size() > 30)
        return false;
    const QString marks = QStringLiteral(".-_");
    for (int i = 0; i < local.size(); ++i) {
        const bool mark = marks.contains(local[i]);
        if (!mark && !IsLowerOrDigit(local[i]))
            return false;
        if (mark && (i == 0 || i == local.size() - 1 || marks.contains(local[i - 1])))
            return false;
    }
    return true;
}

bool IsDomainLabel(const QString& label) {
    if (label.isEmpty() || label.size() > 63 || label.startsWith('-') || label.endsWith('-') || label.contains("--"))
        return false;
    for (const QChar c : label)
        if (c != QLatin1Char('-') && !IsLowerOrDigit(c))
            return false;
    return true;
}

} // namespace

QString NormalizedAccount(const QString& text)
{
    const QString account = text.trimmed();
    return account.contains(QLatin1Char('@')) ? account.toLower() : account;
}

bool IsEmailAddress(const QString& typed)
{
    // The service knows addresses in lower case; capitals typed by the user are the same address.
    const QString text = typed.toLower();
    const int at = text.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == text.size() - 1 || text.count(QLatin1Char('@')) != 1)
        return false;
    const QString domain = text.mid(at + 1);
    if (!IsLocalPart(text.left(at)) || domain.size() < 3 || domain.size() > 255 || !domain.contains('.'))
        return false;
    for (const QString& label : domain.split(QLatin1Char('.')))
        if (!IsDomainLabel(label))
            return false;
    return true;
}

bool IsValidAccount(const QString& text)
{
    return IsMobileNumber(text) || IsEmailAddress(text);
}

bool CheckUser(const QString& account, bool* registered, bool* hasPassword)
{
    const QString url = Api(QStringLiteral("/api/account/checkUser?account=") + QueryValue(NormalizedAccount(account)));
    QByteArray reply;
    Json::Value root;
    if (url.isEmpty() || HttpGetWithHeaders(url, QString(), reply, nullptr) != 1 || !ParseReply(reply, &root) ||
        !root["successful"].asBool())
        return false;
    *hasPassword = IntMember(root["data"], "password") == 1;
    *registered = IntMember(root["data"], "register") == 1;
    return true;
}

namespace {

// The interface language as its language file names it ("de_de"), for the service to write the
// code's message in; the built-in texts are Chinese.
std::string InterfaceLanguage()
{
    const QString file = GetLanguageFileName(GetCurrentLanguageId()); // "lang_de_de.xml"
    if (!file.startsWith(QLatin1String("lang_")) || !file.endsWith(QLatin1String(".xml")))
        return "zh_cn";
    return file.mid(5, file.size() - 9).toStdString();
}

}  // namespace

bool SendLoginCode(const QString& account)
{
    Json::Value body;
    body["account"] = NormalizedAccount(account).toStdString();
    body["codeType"] = IsMobileNumber(account) ? "PHONE_LOGIN" : "EMAIL_LOGIN";
    body["language"] = InterfaceLanguage();
    const QString url = Api(QStringLiteral("/api/sendCode"));
    QByteArray reply;
    Json::Value root;
    return !url.isEmpty() && HttpPostJsonEx(url, QString(), CompactJson(body), reply) == 1 && ParseReply(reply, &root) &&
           root["successful"].asBool();
}
