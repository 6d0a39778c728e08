// QR sign-in confirmed on the service's own page, and the user page reached by a one-time code.
#include "common/ServiceProcess.h"

#include <gtest/gtest.h>

#include <sodium.h>

namespace orvend::test {
namespace {

std::string DecodeBase64(const std::string& text) {
    std::string bytes(text.size(), '\0');
    size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                          nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return {};
    bytes.resize(length);
    return bytes;
}

Reply Confirm(ServiceProcess& service, const std::string& code, const std::string& account, const std::string& password) {
    return service.Post("/qr/confirm",
                        "code=" + FormEncode(code) + "&account=" + FormEncode(account) + "&password=" + FormEncode(password),
                        {}, "application/x-www-form-urlencoded");
}

TEST(ServiceQr, ConfirmedCodeSignsInOnceWithTheQrResult) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    ASSERT_EQ(service.Command({"account-add", "qr@example.org"}, "pass word 1\n"), 0);
    Reply qr = service.Get(service.ApiPath("/api/wxLogin?clientType=3"));
    ASSERT_TRUE(qr.Successful()) << qr.body;
    std::string code = qr.json["data"]["code"].asString();
    ASSERT_FALSE(code.empty());
    std::string png = DecodeBase64(qr.json["data"]["base64"].asString());
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    Reply waiting = service.Get(service.ApiPath("/api/wxLogin/result?code=" + code));
    EXPECT_EQ(waiting.status, 200);
    EXPECT_FALSE(waiting.Successful());

    // The phone opens the page the QR code names and signs in there.
    Reply page = service.Get("/qr?code=" + code);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("name=\"password\""), std::string::npos);
    EXPECT_EQ(Confirm(service, code, "qr@example.org", "wrong").status, 403);
    EXPECT_FALSE(service.Get(service.ApiPath("/api/wxLogin/result?code=" + code)).Successful());
    EXPECT_EQ(Confirm(service, code, "qr@example.org", "pass word 1").status, 200);

    Reply result = service.Get(service.ApiPath("/api/wxLogin/result?code=" + code));
    ASSERT_TRUE(result.Successful()) << result.body;
    std::string token = result.json["data"]["token"].asString();
    Reply info = service.Get(service.ApiPath("/api/account/accountInfo"), {{"Authorization", token}});
    EXPECT_EQ(info.json["data"]["email"].asString(), "qr@example.org");
    EXPECT_FALSE(service.Get(service.ApiPath("/api/wxLogin/result?code=" + code)).Successful());
}

TEST(ServiceQr, AnAccountWithoutPasswordConfirmsWithAMailedCode) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    ASSERT_TRUE(service.SignInWithCode("nopw@example.org").isObject()); // made by a code: no password
    std::string code = service.Get(service.ApiPath("/api/wxLogin?clientType=3")).json["data"]["code"].asString();
    Reply sent = service.Post("/qr/code", "code=" + FormEncode(code) + "&account=" + FormEncode("nopw@example.org"), {},
                              "application/x-www-form-urlencoded");
    ASSERT_EQ(sent.status, 200) << sent.body;
    EXPECT_NE(sent.body.find("name=\"signinCode\""), std::string::npos);
    std::string mailed = service.LastCode("nopw@example.org");
    auto confirm = [&](const std::string& signinCode) {
        return service.Post("/qr/confirm",
                            "code=" + FormEncode(code) + "&account=" + FormEncode("nopw@example.org") +
                                "&signinCode=" + signinCode,
                            {}, "application/x-www-form-urlencoded");
    };
    EXPECT_EQ(confirm(mailed == "00000" ? "11111" : "00000").status, 403);
    EXPECT_EQ(confirm(mailed).status, 200);
    Reply result = service.Get(service.ApiPath("/api/wxLogin/result?code=" + code));
    ASSERT_TRUE(result.Successful()) << result.body;
    Reply info = service.Get(service.ApiPath("/api/account/accountInfo"), {{"Authorization", result.json["data"]["token"].asString()}});
    EXPECT_EQ(info.json["data"]["email"].asString(), "nopw@example.org");
    // An empty password never signs in an account that has none.
    EXPECT_EQ(Confirm(service, service.Get(service.ApiPath("/api/wxLogin?clientType=3")).json["data"]["code"].asString(),
                      "nopw@example.org", "")
                  .status,
              403);
}

TEST(ServiceQr, ExpiredCodeCannotBeConfirmed) {
    ServiceProcess service({"--qr-seconds=0"});
    ASSERT_TRUE(service.Start());
    ASSERT_EQ(service.Command({"account-add", "qr@example.org"}, "pass word 1\n"), 0);
    Reply qr = service.Get(service.ApiPath("/api/wxLogin?clientType=3"));
    std::string code = qr.json["data"]["code"].asString();
    EXPECT_EQ(Confirm(service, code, "qr@example.org", "pass word 1").status, 410);
    Reply result = service.Get(service.ApiPath("/api/wxLogin/result?code=" + code));
    EXPECT_FALSE(result.Successful());
    EXPECT_EQ(result.json["code"].asInt(), 410);
}

TEST(ServiceUserPage, OneTimeCodeBecomesACookieAndLeavesTheAddress) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    Json::Value session = service.SignInWithCode("page@example.org");
    std::string token = session["token"].asString();
    Reply issued = service.PostJson("/api/account/pageCode", "{}\n", token);
    ASSERT_TRUE(issued.Successful()) << issued.body;
    std::string url = issued.json["data"]["url"].asString();
    ASSERT_EQ(url.rfind(service.Base() + "/user?code=", 0), 0u) << url;
    EXPECT_EQ(url.find(token), std::string::npos);

    Reply opened = service.GetUrl(url);
    EXPECT_EQ(opened.status, 303);
    EXPECT_EQ(opened.headers["Location"], "/user");
    std::string cookie = opened.headers["Set-Cookie"];
    ASSERT_NE(cookie.find("HttpOnly"), std::string::npos);
    cookie = cookie.substr(0, cookie.find(';'));
    Reply page = service.Get("/user", {{"Cookie", cookie}});
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("page@example.org"), std::string::npos);

    // The code is spent; the page without a session asks to come from the program.
    EXPECT_EQ(service.GetUrl(url).status, 403);
    EXPECT_EQ(service.Get("/user").status, 403);
    // A token in the address opens nothing.
    EXPECT_EQ(service.Get("/user?token=" + token + "&type=3").status, 403);

    // The page sets a password that then signs in.
    Reply saved = service.Post("/user/password", "password=" + FormEncode("a new secret"), {{"Cookie", cookie}},
                               "application/x-www-form-urlencoded");
    EXPECT_EQ(saved.status, 200);
    Reply login = service.PostJson("/api/login", "{\"account\":\"page@example.org\",\"clientType\":\"WINDOWS\","
                                                 "\"codeOrPwd\":\"a new secret\",\"loginType\":\"PWD\"}\n");
    EXPECT_TRUE(login.Successful()) << login.body;
}

} // namespace
} // namespace orvend::test
