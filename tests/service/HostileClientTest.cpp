// What a careless or hostile client sends is answered as its own mistake (400), never as a
// failure of the service; one request is one transaction; and answers do not tell by their cost
// which accounts exist.
#include "service/HexDigest.h"
#include "common/ServiceProcess.h"
#include "common/WaitFor.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace orvend::test {
namespace {

// CPU seconds the process has used (user and system), from /proc.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoll(field);
        if (i == 15) system = std::stoll(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(ServiceHostile, FieldsOfTheWrongTypeAndDeepNestingAreRefusedAsMalformed) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string token = service.SignInWithCode("types@example.org")["token"].asString();
    ASSERT_FALSE(token.empty());
    std::string deep = std::string(5000, '[') + std::string(5000, ']');
    struct Case {
        const char* path;
        std::string body;
    };
    const Case cases[] = {
        {"/api/dispatchTask/convert",
         R"({"fileInfoList":[{"filename":"k","key":[],"size":1,"ext":"pdf"}],"operateType":"pdf-to-text","nonceStr":"n"})"},
        {"/api/dispatchTask/convert",
         R"({"fileInfoList":[{"key":"k","ext":{"a":1}}],"operateType":"pdf-to-text","nonceStr":"n"})"},
        {"/api/dispatchTask/convert", R"({"fileInfoList":[{"key":"k"}],"operateType":["x"],"nonceStr":"n"})"},
        {"/api/excel", R"([{"header":"h","value":[["nested"]]}])"},
        {"/api/excel", R"([{"header":"h","value":[{"a":"b"}]}])"},
        {"/api/login", R"({"account":"types@example.org","codeOrPwd":"x","loginType":[]})"},
        {"/api/login", R"({"account":"types@example.org","codeOrPwd":"x","loginType":"PWD","clientType":{}})"},
        {"/api/sendCode", R"({"account":"types@example.org","codeType":[]})"},
        {"/api/file/oss/token", R"({"fileName":[]})"},
        {"/api/file/save", R"({"md5":"","name":[],"objectKey":"k"})"},
        {"/api/file/update", R"({"id":{},"md5":"","objectKey":"k"})"},
        {"/api/file/update", R"({"id":"1","md5":[],"objectKey":"k"})"},
        {"/api/login", deep},
        {"/api/excel", deep},
        {"/api/dispatchTask/convert", "{\"fileInfoList\":" + deep + "}"},
    };
    for (const Case& c : cases) {
        Reply reply = service.PostJson(c.path, c.body, token);
        EXPECT_EQ(reply.status, 400) << c.path << " " << c.body.substr(0, 120) << "\n" << reply.body;
        EXPECT_FALSE(reply.Successful());
    }
    EXPECT_EQ(service.LogText().find("handler failed"), std::string::npos) << service.LogText();
}

TEST(ServiceHostile, TextsThatAreNotUtf8AreRefusedAndNothingOfThemIsKept) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string token = service.SignInWithCode("utf8@example.org")["token"].asString();
    ASSERT_FALSE(token.empty());
    ASSERT_FALSE(service.UploadDocument(token, "good.pdf", "x").empty());
    // An upload that a bad name would be saved for.
    Reply form = service.PostJson("/api/file/oss/token", "{\"fileName\":\"b.pdf\"}\n", token);
    const Json::Value& f = form.json["data"];
    Reply stored = service.PostMultipartUrl(f["host"].asString(),
                                            {{"OSSAccessKeyId", f["ossaccessKeyId"].asString()},
                                             {"policy", f["policy"].asString()},
                                             {"signature", f["signature"].asString()},
                                             {"callback", ""},
                                             {"key", f["key"].asString()}},
                                            "b.pdf", "y");
    const std::string key = stored.json["object"].asString();
    ASSERT_FALSE(key.empty()) << stored.body;
    const struct {
        const char* path;
        std::string body;
        std::string type;
    } cases[] = {
        {"/orvend-api/api/file/save", "{\"md5\":\"\",\"name\":\"bad\xff\xfe" "name.pdf\",\"objectKey\":\"" + key + "\"}",
         "application/json"},
        {"/orvend-api/api/file/save", "{\"md5\":\"\",\"name\":\"bad\\udcffname.pdf\",\"objectKey\":\"" + key + "\"}",
         "application/json"},
        {"/orvend-api/api/login", "{\"account\":\"a\xc0\xaf" "b@example.org\",\"codeOrPwd\":\"x\",\"loginType\":\"PWD\"}",
         "application/json"},
        {"/qr/code", "code=c&account=a%FFb%40example.org", "application/x-www-form-urlencoded"},
    };
    for (const auto& c : cases) {
        Reply reply = service.Post(c.path, c.body, {{"Authorization", token}}, c.type);
        EXPECT_EQ(reply.status, 400) << c.path << " " << c.body << "\n" << reply.body;
    }
    Reply list = service.Get(service.ApiPath("/api/file/page?current=1&size=10"), {{"Authorization", token}});
    ASSERT_TRUE(list.Successful()) << list.body;
    EXPECT_EQ(list.json["data"]["totalCount"].asInt(), 1);
}

TEST(ServiceHostile, PagesOutsideTheirBoundsAreRefusedBeforeTheyAreMultiplied) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string token = service.SignInWithCode("pages@example.org")["token"].asString();
    ASSERT_FALSE(service.UploadDocument(token, "one.pdf", "1").empty());
    ASSERT_FALSE(service.UploadDocument(token, "two.pdf", "2").empty());
    for (const char* query : {"current=9223372036854775807&size=200", "current=46116860184273880&size=200",
                              "current=0&size=10", "current=-1&size=10", "current=1&size=0", "current=1&size=201",
                              "current=1&size=-5", "current=abc&size=10", "current=1&size=99999999999999999999",
                              "current=&size=10"}) {
        Reply reply = service.Get(service.ApiPath(std::string("/api/file/page?") + query), {{"Authorization", token}});
        EXPECT_EQ(reply.status, 400) << query << "\n" << reply.body;
    }
    // Values within the bounds still page through the list, newest first.
    Reply second = service.Get(service.ApiPath("/api/file/page?current=2&size=1"), {{"Authorization", token}});
    ASSERT_TRUE(second.Successful()) << second.body;
    EXPECT_EQ(second.json["data"]["totalPage"].asInt(), 2);
    ASSERT_EQ(second.json["data"]["result"].size(), 1u);
    EXPECT_EQ(second.json["data"]["result"][0]["name"].asString(), "one.pdf");
}

TEST(ServiceHostile, HelpPrintsTheUsage) {
    for (const char* args : {"--help", "-h", "--data /nonexistent/x --help", "--workers 4 -h"}) {
        std::string command = std::string(ORVEND_BINARY_DIR "/orvend-service ") + args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string text;
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
        int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args << ": " << text;
        EXPECT_EQ(text.rfind("Usage: orvend-service --data DIR", 0), 0u) << args << ": " << text;
        EXPECT_NE(text.find("account-add ACCOUNT"), std::string::npos) << args;
    }
}

TEST(ServiceHostile, LongNamesAreCutAtACharacterBoundary) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string token = service.SignInWithCode("names@example.org")["token"].asString();
    // 1,023 bytes of "a" and then a two-byte character across the 1,024-byte bound.
    std::string name = std::string(1023, 'a') + "\xc3\xa9" + ".pdf";
    ASSERT_FALSE(service.UploadDocument(token, name, "x").empty());
    Reply list = service.Get(service.ApiPath("/api/file/page?current=1&size=10"), {{"Authorization", token}});
    ASSERT_TRUE(list.Successful());
    EXPECT_EQ(list.json["data"]["result"][0]["name"].asString(), std::string(1023, 'a'));
}

TEST(ServiceHostile, RefreshAndQrSignInAreOneTransactionEach) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    ASSERT_EQ(service.Command({"account-add", "nest@example.org"}, "pass word 1\n"), 0);
    Json::Value first = service.SignInWithCode("nest@example.org");
    Reply renewed = service.Post(service.ApiPath("/api/refresh?refreshToken=" + first["refreshToken"].asString()),
                                 "{}\n", {}, "application/json");
    ASSERT_TRUE(renewed.Successful()) << renewed.body;
    EXPECT_TRUE(service.Get(service.ApiPath("/api/account/accountInfo"),
                            {{"Authorization", renewed.json["data"]["token"].asString()}})
                    .Successful());

    std::string code = service.Get(service.ApiPath("/api/wxLogin?clientType=3")).json["data"]["code"].asString();
    ASSERT_EQ(service.Post("/qr/confirm",
                           "code=" + FormEncode(code) + "&account=" + FormEncode("nest@example.org") +
                               "&password=" + FormEncode("pass word 1"),
                           {}, "application/x-www-form-urlencoded")
                  .status,
              200);
    Reply qr = service.Get(service.ApiPath("/api/wxLogin/result?code=" + code));
    ASSERT_TRUE(qr.Successful()) << qr.body;
    // A helper's transaction inside the request's used to commit the request's work early and
    // leave the request's own COMMIT with no transaction.
    EXPECT_EQ(service.LogText().find("database:"), std::string::npos) << service.LogText();
}

TEST(ServiceHostile, AccountCommandsLeaveTheRunningServicesUploadsAlone) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    // The first half of an upload: the service waits for the rest, its part file in tmp/.
    std::string request = service.AnonymousUploadRequest(std::string(300000, 'p'));
    std::thread uploader([&] { service.RawRequestFrom("127.0.0.1", request.substr(0, request.size() - 150000)); });
    // The upload is under way once its part file is in tmp/.
    std::string tmp = service.DataDir() + "/tmp";
    ASSERT_TRUE(WaitFor([&] { return !std::filesystem::is_empty(tmp); }, "the upload's part file"));
    ASSERT_EQ(service.Command({"account-add", "beside@example.org"}, "\n"), 0);
    EXPECT_FALSE(std::filesystem::is_empty(tmp)) << "the command swept the service's upload in progress";
    service.Stop();
    uploader.join();
}

TEST(ServiceHostile, OneUploadFormTakesOneUpload) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string token = service.SignInWithCode("race@example.org")["token"].asString();
    Reply formReply = service.PostJson("/api/file/oss/token", "{\"fileName\":\"r.pdf\"}\n", token);
    const Json::Value form = formReply.json["data"];
    // Eight uploads on the one form, each held back by its last bytes until every file is in;
    // then the eight ends arrive together.
    const int count = 8;
    std::vector<int> fds;
    std::vector<std::string> tails;
    for (int i = 0; i < count; ++i) {
        std::string body = ClientMultipartBody({{"OSSAccessKeyId", form["ossaccessKeyId"].asString()},
                                                {"policy", form["policy"].asString()},
                                                {"signature", form["signature"].asString()},
                                                {"callback", ""},
                                                {"key", form["key"].asString()}},
                                               "r.pdf", std::string(4000000, static_cast<char>('a' + i)));
        std::string request = "POST /orvend-api/storage/upload HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                              "Content-Type: multipart/form-data; boundary=" +
                              std::string(kClientBoundary) + "\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n\r\n" + body;
        int fd = service.ConnectFrom("127.0.0.1");
        ASSERT_GE(fd, 0);
        const size_t held = 8; // within the closing boundary
        ASSERT_EQ(send(fd, request.data(), request.size() - held, MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size() - held));
        fds.push_back(fd);
        tails.push_back(request.substr(request.size() - held));
    }
    auto filesIn = [&] {
        int whole = 0;
        for (const auto& entry : std::filesystem::directory_iterator(service.DataDir() + "/tmp"))
            whole += entry.is_regular_file() && entry.file_size() >= 3900000; // the parser holds back a few bytes
        return whole == count;
    };
    ASSERT_TRUE(WaitFor(filesIn, "every upload's part file whole"));
    for (int i = 0; i < count; ++i) send(fds[i], tails[i].data(), tails[i].size(), MSG_NOSIGNAL);
    int stored = 0;
    for (int fd : fds) {
        char status[13] = {};
        if (recv(fd, status, 12, MSG_WAITALL) == 12 && std::string(status) == "HTTP/1.1 200") ++stored;
        close(fd);
    }
    EXPECT_EQ(stored, 1);
    Reply saved = service.PostJson("/api/file/save",
                                   "{\"md5\":\"\",\"name\":\"r.pdf\",\"objectKey\":\"" + form["key"].asString() + "\"}\n",
                                   token);
    ASSERT_TRUE(saved.Successful()) << saved.body;
    std::string url = service.Get(service.ApiPath("/api/file/downloadUrl?id=" + saved.json["data"]["id"].asString()),
                                  {{"Authorization", token}})
                          .json["data"]
                          .asString();
    std::string bytes = service.GetUrl(url).body;
    EXPECT_EQ(saved.json["data"]["md5"].asString(), HexDigest(bytes, EVP_md5()));
}

TEST(ServiceHostile, UnknownAccountsCostAPasswordHashLikeRealOnes) {
    ServiceProcess service({"--logins-per-minute=100"});
    ASSERT_TRUE(service.Start());
    ASSERT_EQ(service.Command({"account-add", "known@example.org"}, "the right one\n"), 0);
    auto signIn = [&](const std::string& account) {
        Reply reply = service.PostJson("/api/login", "{\"account\":\"" + account +
                                                         "\",\"clientType\":\"WINDOWS\",\"codeOrPwd\":\"wrong\","
                                                         "\"loginType\":\"PWD\"}\n");
        EXPECT_EQ(reply.json["data"]["errCode"].asInt(), 1) << reply.body;
    };
    signIn("warm-up@example.org"); // the dummy hash is made once, at the first need
    // CPU time of the service, not the clock: the machine's load does not change it.
    double before = CpuSeconds(service.Pid());
    for (int i = 0; i < 3; ++i) signIn("known@example.org");
    double known = CpuSeconds(service.Pid()) - before;
    before = CpuSeconds(service.Pid());
    for (int i = 0; i < 3; ++i) signIn("nobody" + std::to_string(i) + "@example.org");
    double unknown = CpuSeconds(service.Pid()) - before;
    EXPECT_GT(known, 0.0);
    EXPECT_GT(unknown, known / 2) << "known " << known << " s, unknown " << unknown << " s";
}

} // namespace
} // namespace orvend::test
