// The account object against a real orvend-service on loopback: sign-in, account information,
// the renewal of an expired token, sign-out, and the session file it leaves behind.
#include "online/AccountClient.h"
#include "common/WaitFor.h"
#include "online/SessionCipher.h"

#include "services/AppSettings.h"
#include "services/HttpClient.h"
#include "services/LangService.h"
#include "common/ServiceProcess.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using orvend::test::ServiceProcess;

namespace {

const QByteArray kBuiltinKey("QelvorTX.Pim.RundaWokz");

QString NewSessionPath() {
    return QString::fromStdString(orvend::test::MakeScratchDir("session")) + QStringLiteral("/OrvendPDF/license");
}

QByteArray PlainSession(const QString& path, const QByteArray& key = kBuiltinKey) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? ArcFourCrypt(file.readAll(), key) : QByteArray();
}

void PointAt(const ServiceProcess& service) {
    qputenv("ORVEND_SERVICE_ADDRESS", QByteArray::fromStdString(service.Base()));
}

int CountInLog(const ServiceProcess& service, const std::string& needle) {
    const std::string log = service.LogText();
    int count = 0;
    for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1))
        ++count;
    return count;
}

TEST(AccountSession, WrittenAndReadBackWhole) {
    const QString path = NewSessionPath();
    CAccountClient writer(path);
    writer.WriteSession(QStringLiteral("anna@example.org"), "tok;en%1", "2030-01-01 00:00:00", "re;fresh\r\nx");
    CAccountClient reader(path);
    ASSERT_TRUE(reader.ReadSessionFile());
    EXPECT_EQ(reader.AccountName(), QStringLiteral("anna@example.org"));
    EXPECT_EQ(reader.Token(), QStringLiteral("tok;en%1"));
    // Only the user may read it.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AccountSession, AnOlderFileIsBroughtToOwnerOnly) {
    const QString path = NewSessionPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);
    CAccountClient(path).WriteSession(QStringLiteral("a@example.org"), "t", "e", "r");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// What stands in the session file's place and is no regular file is no session, read at once.
TEST(AccountSession, ALinkOrAFifoIsNoSession) {
    const QString path = NewSessionPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString real = QFileInfo(path).absolutePath() + QStringLiteral("/elsewhere");
    CAccountClient(real).WriteSession(QStringLiteral("a@example.org"), "token", "e", "r");
    ASSERT_TRUE(QFile::link(real, path));
    EXPECT_FALSE(CAccountClient(path).ReadSessionFile());
    ASSERT_TRUE(QFile::remove(path));

    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    std::atomic<bool> done{false};
    bool read = true;
    std::thread reader([&] {
        read = CAccountClient(path).ReadSessionFile();
        done = true;
    });
    // The bound only keeps a broken run from hanging: a writer then releases a blocked reader.
    const bool returnedAtOnce = static_cast<bool>(orvend::test::WaitFor([&done] { return done.load(); }, "the read returned"));
    if (!done) {
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    reader.join();
    EXPECT_TRUE(returnedAtOnce);
    EXPECT_FALSE(read);
}

TEST(AccountSession, StoredFormatIsReadAndTheKeyIsASetting) {
    const QString path = NewSessionPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ArcFourCrypt("User=ann@example.org;\r\nPwd=;\r\nTocken=abc;\r\nTockenExpireDate=x;\r\n"
                            "RefreshToken=r1;\r\nNickName=Ann;\r\n",
                            kBuiltinKey));
    file.close();
    CAccountClient reader(path);
    ASSERT_TRUE(reader.ReadSessionFile());
    EXPECT_EQ(reader.AccountName(), QStringLiteral("Ann"));
    EXPECT_EQ(reader.Token(), QStringLiteral("abc"));

    // Another key in the settings: the file is written and read with it.
    CAppSettings().WriteString(QStringLiteral("Online"), QStringLiteral("SessionKey"), QStringLiteral("another key"));
    CAccountClient(path).WriteSession(QStringLiteral("b@example.org"), "tok", "e", "r");
    EXPECT_TRUE(PlainSession(path, "another key").startsWith("User=b@example.org;\r\n"));
    EXPECT_FALSE(CAccountClient(path).ReadSessionFile() && PlainSession(path).startsWith("User="));
    CAppSettings().WriteString(QStringLiteral("Online"), QStringLiteral("SessionKey"), QString());
}

TEST(AccountSession, FilesWithoutASessionAreNone) {
    const QString path = NewSessionPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray cases[] = {
        QByteArray(),                                                  // empty
        ArcFourCrypt("\r\nTocken=abc;\r\n", kBuiltinKey),              // first line empty: no lines
        ArcFourCrypt("User=a@example.org;\r\nTocken=abc;", kBuiltinKey),  // last line without its end
        ArcFourCrypt("Tocken=abc;\r\n", "some other key"),             // another key: garbage
        QByteArray(200, '\x5a'),                                       // damaged
    };
    for (const QByteArray& bytes : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        CAccountClient reader(path);
        EXPECT_FALSE(reader.ReadSessionFile()) << bytes.toHex().toStdString();
        EXPECT_TRUE(reader.Token().isEmpty());
    }
}

TEST(AccountSyntax, MobileNumbersAndMailAddresses) {
    EXPECT_FALSE(IsMobileNumber(QStringLiteral("1234567890")));
    EXPECT_FALSE(IsMobileNumber(QStringLiteral("1234567890a")));
    EXPECT_TRUE(IsMobileNumber(QStringLiteral("13912345678")));
    EXPECT_FALSE(IsMobileNumber(QStringLiteral("23912345678")));
    EXPECT_TRUE(IsEmailAddress(QStringLiteral("ab@cd.org")));
    // Capitals are the same address: accepted, and sent in lower case.
    EXPECT_TRUE(IsEmailAddress(QStringLiteral("Alice.Audit@Example.org")));
    EXPECT_EQ(NormalizedAccount(QStringLiteral(" Alice.Audit@Example.org ")), QStringLiteral("alice.audit@example.org"));
    for (const char* bad : {"a@cd.org", ".ab@cd.org", "a..b@cd.org", "ab@cd..org", "ab@cdorg",
                            "ab@.cd.org", "ab@-cd.org", "ab@c--d.org", "ab@c@d.org"})
        EXPECT_FALSE(IsEmailAddress(QString::fromLatin1(bad))) << bad;
}

class AccountService : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_service.Start());
        PointAt(m_service);
        ASSERT_EQ(m_service.Command({"account-add", "pw@example.org"}, "correct horse\n"), 0);
    }
    ServiceProcess m_service;
};

TEST_F(AccountService, PasswordSignInKeepsTheSessionButNotThePassword) {
    const QString path = NewSessionPath();
    CAccountClient account(path);
    ASSERT_EQ(account.LoginWithPassword(QStringLiteral("pw@example.org"), QStringLiteral("correct horse")), 1);
    EXPECT_TRUE(account.IsLoggedIn());
    EXPECT_EQ(account.AccountName(), QStringLiteral("pw@example.org"));
    const QByteArray plain = PlainSession(path);
    EXPECT_TRUE(plain.startsWith("User=pw@example.org;\r\nPwd=;\r\nTocken=")) << plain.toStdString();
    EXPECT_FALSE(plain.contains("correct horse"));

    // A second object (a restart) finds the session and the service still takes its token.
    CAccountClient restarted(path);
    ASSERT_EQ(restarted.LoginWithStoredSession(), 1);
    EXPECT_EQ(restarted.AccountName(), QStringLiteral("pw@example.org"));

    restarted.Logout();
    EXPECT_FALSE(restarted.IsLoggedIn());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(CAccountClient(path).LoginWithStoredSession(), 0);
    m_service.Stop();  // the log line of a request follows its answer: complete once stopped
    EXPECT_EQ(CountInLog(m_service, "POST /orvend-api/api/quit"), 1);
}

TEST_F(AccountService, EachFailureShowsItsOwnMessage) {
    CAccountClient account(NewSessionPath());
    EXPECT_EQ(account.LoginWithPassword(QStringLiteral("pw@example.org"), QStringLiteral("wrong")), 0);
    EXPECT_EQ(account.LastErrorCode(), 1);
    EXPECT_EQ(account.LastErrorText(), LangText(34419));
    ASSERT_EQ(m_service.Command({"account-disable", "pw@example.org"}), 0);
    EXPECT_EQ(account.LoginWithPassword(QStringLiteral("pw@example.org"), QStringLiteral("correct horse")), 0);
    EXPECT_EQ(account.LastErrorText(), LangText(34420));
    m_service.Stop();
    EXPECT_EQ(account.LoginWithPassword(QStringLiteral("pw@example.org"), QStringLiteral("correct horse")), 0);
    EXPECT_EQ(account.LastErrorText(), LangText(64800));
    EXPECT_FALSE(account.IsLoggedIn());
}

TEST_F(AccountService, QueryValuesArePercentEncoded) {
    ASSERT_EQ(m_service.Command({"account-add", "a+b@example.org"}, "secret pass\n"), 0);
    bool registered = false, hasPassword = false;
    ASSERT_TRUE(CheckUser(QStringLiteral("a+b@example.org"), &registered, &hasPassword));
    EXPECT_TRUE(registered);
    EXPECT_TRUE(hasPassword);
    ASSERT_TRUE(CheckUser(QStringLiteral("new@example.org"), &registered, &hasPassword));
    EXPECT_FALSE(registered);
}

TEST(AccountTokens, AnExpiredTokenIsRefreshedOnceAndTheNewPairIsKept) {
    // Tokens born expired, then a service that hands out living ones on the same data.
    ServiceProcess early({"--access-token-seconds=0"});
    ASSERT_TRUE(early.Start());
    const Json::Value session = early.SignInWithCode("late@example.org");
    ASSERT_TRUE(session.isObject());
    early.Stop();
    ServiceProcess service({}, early.DataDir());
    ASSERT_TRUE(service.Start());
    PointAt(service);

    const QString path = NewSessionPath();
    CAccountClient(path).WriteSession(QStringLiteral("late@example.org"),
                                      QByteArray::fromStdString(session["token"].asString()), "",
                                      QByteArray::fromStdString(session["refreshToken"].asString()));
    CAccountClient account(path);
    ASSERT_EQ(account.LoginWithStoredSession(), 1);
    EXPECT_NE(account.Token().toStdString(), session["token"].asString());
    // The rotated refresh token is the one stored: the spent one would end the whole family.
    EXPECT_FALSE(PlainSession(path).contains(QByteArray::fromStdString(session["refreshToken"].asString())));

    // A restart uses the new, living token: no further refresh.
    CAccountClient restarted(path);
    ASSERT_EQ(restarted.LoginWithStoredSession(), 1);
    service.Stop();  // the log line of a request follows its answer: complete once stopped
    EXPECT_EQ(CountInLog(service, "POST /orvend-api/api/refresh"), 1);
}

TEST(AccountTokens, EachRequestRenewsOnceAndASignInWithoutAccountInfoSignsNobodyIn) {
    ServiceProcess service({"--access-token-seconds=0"});
    ASSERT_TRUE(service.Start());
    PointAt(service);
    ASSERT_EQ(service.Command({"account-add", "pw@example.org"}, "correct horse\n"), 0);
    const QString path = NewSessionPath();
    CAccountClient account(path);
    // The refreshed token is born expired too: the account information never arrives.
    EXPECT_EQ(account.LoginWithPassword(QStringLiteral("pw@example.org"), QStringLiteral("correct horse")), 0);
    EXPECT_FALSE(account.IsLoggedIn());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(account.LastErrorText(), LangText(64801));
    EXPECT_EQ(account.LoginWithPassword(QStringLiteral("pw@example.org"), QStringLiteral("correct horse")), 0);
    service.Stop();
    // One renewal for each of the two sign-ins, never a loop of them.
    EXPECT_EQ(CountInLog(service, "POST /orvend-api/api/refresh"), 2);
}

} // namespace

namespace {

TEST(AccountCodes, TheCodeIsMailedInTheInterfaceLanguage) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    PointAt(service);
    const uint16_t before = GetCurrentLanguageId();
    const struct {
        uint16_t language;
        const char* words;
    } cases[] = {{15, "Ihr Anmeldecode für OrvendPDF lautet "}, {10, "Your OrvendPDF sign-in code is "}};
    for (const auto& c : cases) {
        LoadLanguage(c.language);
        ASSERT_EQ(GetCurrentLanguageId(), c.language);
        const std::string account = "language" + std::to_string(c.language) + "@example.org";
        ASSERT_TRUE(SendLoginCode(QString::fromStdString(account)));
        EXPECT_NE(service.MailText(account).find(c.words + service.LastCode(account)), std::string::npos)
            << service.MailText(account);
    }
    LoadLanguage(before);
}

TEST(AccountTls, EveryRequestChecksTheServiceCertificate) {
    const std::string folder = orvend::test::MakeScratchDir("account-tls");
    const std::string command = "cd '" + folder +
                                "' && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
                                " -addext subjectAltName=IP:127.0.0.1 -keyout key.pem -out cert.pem >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ServiceProcess service({"--cert=" + folder + "/cert.pem", "--key=" + folder + "/key.pem"});
    ASSERT_TRUE(service.Start());
    ASSERT_EQ(service.Command({"account-add", "pw@example.org"}, "correct horse\n"), 0);
    qputenv("ORVEND_SERVICE_ADDRESS", QByteArray("https://127.0.0.1:") + QByteArray::number(service.Port()));
    const QString path = NewSessionPath();
    CAccountClient account(path);
    bool registered = false, hasPassword = false;
    // A certificate nobody vouches for: no request goes through, the POSTs included.
    EXPECT_FALSE(CheckUser(QStringLiteral("pw@example.org"), &registered, &hasPassword));
    EXPECT_FALSE(SendLoginCode(QStringLiteral("pw@example.org")));
    EXPECT_EQ(account.LoginWithPassword(QStringLiteral("pw@example.org"), QStringLiteral("correct horse")), 0);
    EXPECT_EQ(account.LastErrorText(), LangText(64800));
    // Trusted: the same requests pass.
    HttpSetCaFile(QString::fromStdString(folder + "/cert.pem"));
    EXPECT_TRUE(CheckUser(QStringLiteral("pw@example.org"), &registered, &hasPassword));
    EXPECT_EQ(account.LoginWithPassword(QStringLiteral("pw@example.org"), QStringLiteral("correct horse")), 1);
    account.Logout();
    HttpSetCaFile(QString());
}

} // namespace
