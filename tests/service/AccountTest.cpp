// Accounts and sessions as the program's sign-in, account and sign-out requests use them.
#include "common/ServiceProcess.h"

#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <fstream>
#include <thread>

namespace orvend::test {
namespace {

std::string LoginBody(const std::string& account, const std::string& type, const std::string& secret) {
    return "{\"account\":\"" + account + "\",\"clientType\":\"WINDOWS\",\"codeOrPwd\":\"" + secret +
           "\",\"loginType\":\"" + type + "\"}\n";
}

httplib::Headers Auth(const std::string& token) { return {{"Authorization", token}}; }

TEST(ServiceAccounts, CodeSignInMakesTheAccountAndAccountInfoNamesIt) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    Reply check = service.Get(service.ApiPath("/api/account/checkUser?account=new%40example.org"));
    ASSERT_TRUE(check.Successful());
    EXPECT_EQ(check.json["data"]["register"].asString(), "0");

    Reply sent = service.PostJson("/api/sendCode", "{\"account\":\"new@example.org\",\"codeType\":\"EMAIL_LOGIN\"}\n");
    ASSERT_TRUE(sent.Successful()) << sent.body;
    std::string code = service.LastCode("new@example.org");
    ASSERT_EQ(code.size(), 5u);
    Reply login = service.PostJson("/api/login", LoginBody("new@example.org", "CODE", code));
    ASSERT_TRUE(login.Successful()) << login.body;
    const Json::Value& data = login.json["data"];
    EXPECT_EQ(data["token"].asString().size(), 64u);
    EXPECT_EQ(data["refreshToken"].asString().size(), 64u);
    EXPECT_TRUE(data["tokenExpireTime"].isString());
    EXPECT_EQ(data["errCode"].asInt(), 0);

    Reply info = service.Get(service.ApiPath("/api/account/accountInfo"), Auth(data["token"].asString()));
    ASSERT_TRUE(info.Successful()) << info.body;
    EXPECT_EQ(info.json["data"]["email"].asString(), "new@example.org");
    EXPECT_EQ(info.json["data"]["username"].asString(), "new");
    EXPECT_TRUE(info.json["data"]["mobile"].isString());

    // A code is spent by its sign-in.
    Reply again = service.PostJson("/api/login", LoginBody("new@example.org", "CODE", code));
    EXPECT_FALSE(again.Successful());
    EXPECT_EQ(again.json["data"]["errCode"].asInt(), 3);
    // The account check reads the encoded address as the address.
    check = service.Get(service.ApiPath("/api/account/checkUser?account=new%40example.org"));
    EXPECT_EQ(check.json["data"]["register"].asString(), "1");
    EXPECT_EQ(check.json["data"]["password"].asString(), "0");
}

TEST(ServiceAccounts, LoginFailuresCarryTheCodesTheDialogsShow) {
    ServiceProcess service({"--codes-per-hour=2"});
    ASSERT_TRUE(service.Start());
    ASSERT_EQ(service.Command({"account-add", "pw@example.org"}, "correct horse\n"), 0);
    ASSERT_EQ(service.Command({"account-add", "off@example.org"}, "correct horse\n"), 0);
    ASSERT_EQ(service.Command({"account-disable", "off@example.org"}), 0);

    Reply good = service.PostJson("/api/login", LoginBody("pw@example.org", "PWD", "correct horse"));
    EXPECT_TRUE(good.Successful()) << good.body;
    struct Case {
        std::string body;
        int errCode;
    } cases[] = {
        {LoginBody("pw@example.org", "PWD", "wrong horse"), 1},
        {LoginBody("nobody@example.org", "PWD", "correct horse"), 1},
        {LoginBody("off@example.org", "PWD", "correct horse"), 2},
        {LoginBody("pw@example.org", "CODE", "12345"), 3},
        {LoginBody("pw@example.org", "QR", "x"), 9},
    };
    for (const Case& c : cases) {
        Reply reply = service.PostJson("/api/login", c.body);
        EXPECT_EQ(reply.status, 200) << c.body;
        EXPECT_FALSE(reply.Successful()) << c.body;
        EXPECT_EQ(reply.json["data"]["errCode"].asInt(), c.errCode) << c.body;
    }

    // Too many codes: the third request within the hour is refused with code 5 and sends nothing.
    const std::string request = "{\"account\":\"pw@example.org\",\"codeType\":\"EMAIL_LOGIN\"}\n";
    EXPECT_TRUE(service.PostJson("/api/sendCode", request).Successful());
    EXPECT_TRUE(service.PostJson("/api/sendCode", request).Successful());
    std::string second = service.LastCode("pw@example.org");
    Reply third = service.PostJson("/api/sendCode", request);
    EXPECT_FALSE(third.Successful());
    EXPECT_EQ(third.status, 429);
    EXPECT_EQ(third.json["data"]["errCode"].asInt(), 5);
    EXPECT_EQ(service.LastCode("pw@example.org"), second);
    // The newest code signs in; the disabled account cannot, even with a right code.
    EXPECT_TRUE(service.PostJson("/api/login", LoginBody("pw@example.org", "CODE", second)).Successful());
}

TEST(ServiceAccounts, ExpiredCodeSaysSo) {
    ServiceProcess service({"--code-seconds=0"});
    ASSERT_TRUE(service.Start());
    ASSERT_TRUE(service.PostJson("/api/sendCode", "{\"account\":\"late@example.org\",\"codeType\":\"EMAIL_LOGIN\"}\n")
                    .Successful());
    Reply login = service.PostJson("/api/login", LoginBody("late@example.org", "CODE", service.LastCode("late@example.org")));
    EXPECT_FALSE(login.Successful());
    EXPECT_EQ(login.json["data"]["errCode"].asInt(), 4);
}

TEST(ServiceAccounts, ExpiredTokenAnswers1003AndOneRefreshRotatesThePair) {
    // Access tokens are born expired here, so the refresh path is taken every time.
    ServiceProcess service({"--access-token-seconds=0"});
    ASSERT_TRUE(service.Start());
    Json::Value session = service.SignInWithCode("late@example.org");
    ASSERT_TRUE(session.isObject());
    Reply info = service.Get(service.ApiPath("/api/account/accountInfo"), Auth(session["token"].asString()));
    EXPECT_EQ(info.status, 200);
    EXPECT_FALSE(info.Successful());
    EXPECT_EQ(info.json["code"].asInt(), 1003);

    std::string refresh = session["refreshToken"].asString();
    Reply renewed = service.Post(service.ApiPath("/api/refresh?refreshToken=" + refresh), "{}\n", {}, "application/json");
    ASSERT_TRUE(renewed.Successful()) << renewed.body;
    EXPECT_NE(renewed.json["data"]["token"].asString(), session["token"].asString());
    EXPECT_NE(renewed.json["data"]["refreshToken"].asString(), refresh);

    // The spent refresh token is refused, and its return ends the whole family.
    Reply replay = service.Post(service.ApiPath("/api/refresh?refreshToken=" + refresh), "{}\n", {}, "application/json");
    EXPECT_FALSE(replay.Successful());
    Reply next = service.Post(service.ApiPath("/api/refresh?refreshToken=" + renewed.json["data"]["refreshToken"].asString()),
                              "{}\n", {}, "application/json");
    EXPECT_FALSE(next.Successful());
}

TEST(ServiceAccounts, LongExpiredTokenStillAsksForTheRefresh) {
    // The program refreshes only on code 1003: a token that expired long ago (the records are
    // swept at every start) must still say so while its refresh token lives.
    ServiceProcess service({"--access-token-seconds=0"});
    ASSERT_TRUE(service.Start());
    Json::Value session = service.SignInWithCode("away@example.org");
    service.Stop();
    ServiceProcess again({"--access-token-seconds=0"}, service.DataDir());
    ASSERT_TRUE(again.Start());
    Reply info = again.Get(again.ApiPath("/api/account/accountInfo"), Auth(session["token"].asString()));
    EXPECT_EQ(info.json["code"].asInt(), 1003);
    EXPECT_TRUE(again.Post(again.ApiPath("/api/refresh?refreshToken=" + session["refreshToken"].asString()), "{}\n", {},
                           "application/json")
                    .Successful());
}

TEST(ServiceAccounts, SignOutEndsTheTokens) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    Json::Value session = service.SignInWithCode("out@example.org");
    std::string token = session["token"].asString();
    ASSERT_TRUE(service.Get(service.ApiPath("/api/account/accountInfo"), Auth(token)).Successful());
    Reply quit = service.Post(service.ApiPath("/api/quit"), "{}\r\n", Auth(token), "application/json");
    EXPECT_TRUE(quit.Successful()) << quit.body;
    Reply info = service.Get(service.ApiPath("/api/account/accountInfo"), Auth(token));
    EXPECT_FALSE(info.Successful());
    EXPECT_NE(info.json["code"].asInt(), 1003);
    Reply refresh = service.Post(service.ApiPath("/api/refresh?refreshToken=" + session["refreshToken"].asString()),
                                 "{}\n", {}, "application/json");
    EXPECT_FALSE(refresh.Successful());
}

TEST(ServiceAccounts, DisablingAnAccountEndsItsSessions) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    Json::Value session = service.SignInWithCode("gone@example.org");
    ASSERT_EQ(service.Command({"account-disable", "gone@example.org"}), 0);
    EXPECT_FALSE(service.Get(service.ApiPath("/api/account/accountInfo"), Auth(session["token"].asString())).Successful());
    service.PostJson("/api/sendCode", "{\"account\":\"gone@example.org\",\"codeType\":\"EMAIL_LOGIN\"}\n");
    Reply login = service.PostJson("/api/login", LoginBody("gone@example.org", "CODE", service.LastCode("gone@example.org")));
    EXPECT_EQ(login.json["data"]["errCode"].asInt(), 2);
}

TEST(ServiceAccounts, SignInAttemptsAreRateLimited) {
    ServiceProcess service({"--logins-per-minute=3"});
    ASSERT_TRUE(service.Start());
    int limited = 0;
    for (int i = 0; i < 5; ++i) {
        Reply reply = service.PostJson("/api/login", LoginBody("try@example.org", "PWD", "guess" + std::to_string(i)));
        EXPECT_FALSE(reply.Successful());
        if (reply.status == 429) ++limited;
    }
    EXPECT_EQ(limited, 2);
}

// A POST sent as raw text from the loopback address source (another client, as far as the
// service can tell); the whole answer.
std::string PostFrom(ServiceProcess& service, const std::string& source, const std::string& path,
                     const std::string& type, const std::string& body) {
    return service.RawRequestFrom(source, "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                          "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
                                              "\r\n\r\n" + body);
}

TEST(ServiceAccounts, AGuesserAtAnotherAddressDoesNotLockTheOwnerOut) {
    ServiceProcess service({"--logins-per-minute=3"});
    ASSERT_TRUE(service.Start());
    const struct {
        std::string account;
        std::string path;
        std::string type;
        std::function<std::string(const std::string& account, const std::string& password)> body;
        std::string signedIn; // in the answer of a sign-in that worked
    } ways[] = {
        {"app@example.org", "/orvend-api/api/login", "application/json",
         [](const std::string& account, const std::string& password) { return LoginBody(account, "PWD", password); },
         "\"successful\":true"},
        {"phone@example.org", "/qr/confirm", "application/x-www-form-urlencoded",
         [&](const std::string& account, const std::string& password) {
             std::string code = service.Get(service.ApiPath("/api/wxLogin?clientType=3")).json["data"]["code"].asString();
             return "code=" + FormEncode(code) + "&account=" + FormEncode(account) + "&password=" + FormEncode(password);
         },
         "<h1>Signed in</h1>"},
    };
    for (const auto& way : ways) {
        ASSERT_EQ(service.Command({"account-add", way.account}, "the right one\n"), 0);
        int refused = 0;
        for (int i = 0; i < 6; ++i)
            refused += PostFrom(service, "127.0.0.2", way.path, way.type, way.body(way.account, "guess" + std::to_string(i)))
                           .rfind("HTTP/1.1 429", 0) == 0;
        EXPECT_EQ(refused, 3) << way.path << ": the guesser's address is bounded";
        std::string owner = PostFrom(service, "127.0.0.3", way.path, way.type, way.body(way.account, "the right one"));
        EXPECT_NE(owner.find(way.signedIn), std::string::npos) << way.path << "\n" << owner;
    }
}

TEST(ServiceAccounts, TheCodeIsWrittenInTheLanguageTheProgramAsksIn) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const struct {
        const char* language; // as the program sends it; none: the older programs
        const char* words;
    } cases[] = {
        {nullptr, "Your OrvendPDF sign-in code is "},
        {"en_us", "Your OrvendPDF sign-in code is "},
        {"de_de", "Ihr Anmeldecode für OrvendPDF lautet "},
        {"zh_cn", "您的 OrvendPDF 登录验证码是 "},
        {"fr_fr", "Your OrvendPDF sign-in code is "},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string account = "words" + std::to_string(++n) + "@example.org";
        std::string body = "{\"account\":\"" + account + "\",\"codeType\":\"EMAIL_LOGIN\"";
        if (c.language) body += std::string(",\"language\":\"") + c.language + "\"";
        ASSERT_TRUE(service.PostJson("/api/sendCode", body + "}\n").Successful());
        const std::string code = service.LastCode(account);
        ASSERT_EQ(code.size(), 5u) << service.MailText(account);
        EXPECT_NE(service.MailText(account).find(c.words + code), std::string::npos)
            << (c.language ? c.language : "none") << ": " << service.MailText(account);
    }
}

TEST(ServiceAccounts, SmsCodesGoThroughTheSmsHook) {
    std::string scratch = MakeScratchDir("sms");
    ServiceProcess service({"--sms-command=cat > '" + scratch + "/'\"$1\""});
    ASSERT_TRUE(service.Start());
    Reply sent = service.PostJson("/api/sendCode", "{\"account\":\"13800138000\",\"codeType\":\"PHONE_LOGIN\"}\n");
    ASSERT_TRUE(sent.Successful()) << sent.body;
    std::ifstream in(scratch + "/13800138000");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = text.find("code is ");
    ASSERT_NE(at, std::string::npos);
    Reply login = service.PostJson("/api/login", LoginBody("13800138000", "CODE", text.substr(at + 8, 5)));
    ASSERT_TRUE(login.Successful());
    Reply info = service.Get(service.ApiPath("/api/account/accountInfo"), Auth(login.json["data"]["token"].asString()));
    EXPECT_EQ(info.json["data"]["mobile"].asString(), "13800138000");
}

} // namespace
} // namespace orvend::test

namespace orvend::test {
namespace {

TEST(ServiceRecords, ProcessesOpeningANewDataFolderAtOnceMakeItOnce) {
    // Account commands and a starting service may meet on a new data folder: the schema is made
    // once, and every command's account is there.
    ServiceProcess service;
    std::vector<std::thread> commands;
    std::atomic<int> failed{0};
    for (int i = 0; i < 8; ++i)
        commands.emplace_back([&, i] {
            if (service.Command({"account-add", "user" + std::to_string(i) + "@example.org"}, "pass word\n") != 0)
                ++failed;
        });
    for (auto& command : commands) command.join();
    EXPECT_EQ(failed.load(), 0);
    ASSERT_TRUE(service.Start());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(service.Get(service.ApiPath("/api/account/checkUser?account=user" + std::to_string(i) + "%40example.org"))
                      .json["data"]["register"].asString(),
                  "1");
}

} // namespace
} // namespace orvend::test
