// What the service guarantees whatever a client sends: decoded query values, addresses on its
// own public base, secrets only in the reply that issues them, and a time bound per request.
#include "common/ServiceProcess.h"
#include "common/WaitFor.h"

#include "common/PdfBuilder.h"
#include "common/UmaskScope.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace orvend::test {
namespace {

TEST(ServiceSafeForms, QueryValuesAreDecoded) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    ASSERT_TRUE(service.SignInWithCode("a+b@example.org").isObject());
    Reply check = service.Get(service.ApiPath("/api/account/checkUser?account=a%2Bb%40example.org"));
    EXPECT_EQ(check.json["data"]["register"].asString(), "1");
    std::string token = service.SignInWithCode("a+b@example.org")["token"].asString();
    std::string id = service.UploadDocument(token, "x.pdf", "abc");
    ASSERT_FALSE(id.empty());
    // "%3" + the last digit: the id arrives encoded and still names the document.
    std::string encoded;
    for (char c : id) encoded += std::string("%3") + c;
    EXPECT_TRUE(service.Get(service.ApiPath("/api/file/downloadUrl?id=" + encoded), {{"Authorization", token}}).Successful());
}

TEST(ServiceSafeForms, AddressesAreOnThePublicBaseWhateverTheHostHeaderSays) {
    ServiceProcess service({"--public-base=https://pdf.example.org"});
    ASSERT_TRUE(service.Start());
    const std::string base = "https://pdf.example.org";
    httplib::Headers evil = {{"Host", "attacker.example"}, {"X-Forwarded-Host", "attacker.example"}};
    Reply ticket = service.Get(service.ApiPath("/api/oss/clientToken?ext=pdf"), evil);
    EXPECT_EQ(ticket.json["data"]["host"].asString(), base + "/orvend-api/storage/upload");
    Reply qr = service.Get(service.ApiPath("/api/wxLogin?clientType=3"), evil);
    EXPECT_TRUE(qr.Successful());

    std::string token = service.SignInWithCode("host@example.org")["token"].asString();
    httplib::Headers authed = evil;
    authed.emplace("Authorization", token);
    Reply form = service.Post(service.ApiPath("/api/file/oss/token"), "{\"fileName\":\"a.pdf\"}\n", authed);
    EXPECT_EQ(form.json["data"]["host"].asString(), base + "/orvend-api/storage/upload");
    Reply page = service.Post(service.ApiPath("/api/account/pageCode"), "{}\n", authed);
    EXPECT_EQ(page.json["data"]["url"].asString().rfind(base + "/user?code=", 0), 0u);
    Reply excel = service.Post(service.ApiPath("/api/excel"), "[{\"header\":\"h\",\"value\":[\"v\"]}]\n", evil);
    EXPECT_EQ(excel.json["data"].asString().rfind(base + "/orvend-api/storage/download?ticket=", 0), 0u);
}

TEST(ServiceSafeForms, SecretsStayOutOfTheLogAndOtherReplies) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    ASSERT_EQ(service.Command({"account-add", "quiet@example.org"}, "very secret words\n"), 0);
    Reply login = service.PostJson("/api/login", "{\"account\":\"quiet@example.org\",\"clientType\":\"WINDOWS\","
                                                 "\"codeOrPwd\":\"very secret words\",\"loginType\":\"PWD\"}\n");
    ASSERT_TRUE(login.Successful());
    std::string token = login.json["data"]["token"].asString();
    std::string refresh = login.json["data"]["refreshToken"].asString();
    service.PostJson("/api/sendCode", "{\"account\":\"quiet@example.org\",\"codeType\":\"EMAIL_LOGIN\"}\n");
    std::string code = service.LastCode("quiet@example.org");
    ASSERT_EQ(code.size(), 5u);
    Reply info = service.Get(service.ApiPath("/api/account/accountInfo"), {{"Authorization", token}});
    Reply renewed = service.Post(service.ApiPath("/api/refresh?refreshToken=" + refresh), "{}\n", {}, "application/json");
    std::string token2 = renewed.json["data"]["token"].asString();
    Reply pageCode = service.PostJson("/api/account/pageCode", "{}\n", token2);
    std::string pageUrl = pageCode.json["data"]["url"].asString();
    service.GetUrl(pageUrl);
    std::string id = service.UploadDocument(token2, "doc.pdf", "content");
    Reply list = service.Get(service.ApiPath("/api/file/page?current=1&size=200"), {{"Authorization", token2}});
    Reply address = service.Get(service.ApiPath("/api/file/downloadUrl?id=" + id), {{"Authorization", token2}});
    Reply qr = service.Get(service.ApiPath("/api/wxLogin?clientType=3"));
    std::string qrCode = qr.json["data"]["code"].asString();
    service.Get(service.ApiPath("/api/wxLogin/result?code=" + qrCode));
    service.Post("/user?code=" + pageUrl.substr(pageUrl.find("code=") + 5), "", {}, "text/plain");

    std::string log = service.LogText();
    ASSERT_NE(log.find("/orvend-api/api/login"), std::string::npos); // the log is the service's
    for (const std::string& secret : {std::string("very secret words"), code, token, refresh, token2, qrCode,
                                      pageUrl.substr(pageUrl.find("code=") + 5),
                                      address.json["data"].asString().substr(address.json["data"].asString().find("ticket=") + 7)})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    // No reply but the issuing one carries a token, and no address the service writes does.
    for (const Reply* reply : {&info, &list, &address, &pageCode})
        for (const std::string& secret : {token, refresh, token2})
            EXPECT_EQ(reply->body.find(secret), std::string::npos);
    // The records keep digests and hashes only.
    std::string records;
    for (const char* name : {"/orvend-service.db", "/orvend-service.db-wal"}) {
        std::ifstream in(service.DataDir() + name, std::ios::binary);
        records += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(records.empty());
    for (const std::string& secret : {std::string("very secret words"), token, refresh, token2, qrCode})
        EXPECT_EQ(records.find(secret), std::string::npos) << secret;
}

TEST(ServiceSafeForms, TheRecordsAreReadableByTheServiceAlone) {
    ServiceProcess service;
    {
        const UmaskScope usual(022); // the mask most services are started with
        ASSERT_TRUE(service.Start());
    }
    ASSERT_TRUE(service.SignInWithCode("private@example.org").isObject()); // the journal is written
    for (const char* name : {"/orvend-service.db", "/orvend-service.db-wal"})
        EXPECT_EQ(FileModeOf((service.DataDir() + name).c_str()), 0600u) << name;
}

int Connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    timeval guard{60, 0}; // only keeps a broken service from hanging the test
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    return fd;
}

// Sends the pieces one by one, a pause between them, until the service ends the request: it
// closes the connection or refuses the request. True when it did before the pieces ran out.
bool ServiceHangsUp(int fd, const std::string& start, const std::string& piece, int pieces) {
    if (send(fd, start.data(), start.size(), MSG_NOSIGNAL) < 0) return true;
    for (int i = 0; i < pieces; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) < 0) return true;
        char reply[16] = {};
        ssize_t got = recv(fd, reply, 12, MSG_DONTWAIT);
        if (got == 0) return true;
        if (got > 0) return std::string(reply).rfind("HTTP/1.1 4", 0) == 0;
    }
    return false;
}

TEST(ServiceSafeForms, TricklingClientsAreCutOffAndOthersServed) {
    // Every piece comes well within the one-read bound, so only the request bound can end them.
    ServiceProcess service({"--request-seconds=2", "--io-timeout-seconds=5", "--workers=2"});
    ASSERT_TRUE(service.Start());
    int headers = Connect(service.Port());
    int body = Connect(service.Port());
    ASSERT_GE(headers, 0);
    ASSERT_GE(body, 0);
    std::thread bodyTrickle([&] {
        EXPECT_TRUE(ServiceHangsUp(body,
                                   "POST /orvend-api/storage/upload HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data;"
                                   " boundary=b\r\nContent-Length: 100000\r\n\r\n--b\r\nContent-Disposition: form-data;"
                                   " name=\"file\"; filename=\"a.pdf\"\r\n\r\n",
                                   "x", 200));
    });
    EXPECT_TRUE(ServiceHangsUp(headers, "GET /orvend-api/api/dispatchTask/getNonceStr HTTP/1.1\r\nHost: x\r\n",
                               "X-Pad: y\r\n", 200));
    bodyTrickle.join();
    close(headers);
    close(body);
    // Both connection threads are free again.
    EXPECT_TRUE(service.Get(service.ApiPath("/api/dispatchTask/getNonceStr")).Successful());
    EXPECT_TRUE(service.Get(service.ApiPath("/api/dispatchTask/getNonceStr")).Successful());
}

TEST(ServiceSafeForms, BodiesOfUnknownLengthAndOversizedJsonAreRefused) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    // The status, not its reason phrase: RFC 9110 renamed 413 "Content Too Large".
    EXPECT_EQ(service.RawStatusLine("POST /orvend-api/api/excel HTTP/1.1\r\nHost: x\r\nContent-Type: application/json"
                                         "\r\nContent-Length: 9437184\r\n\r\n")
                  .substr(0, 12),
              "HTTP/1.1 413");
    EXPECT_EQ(service.RawStatusLine("POST /orvend-api/api/excel HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked"
                                         "\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
              "HTTP/1.1 411 Length Required");
    // Within the bound the same request is read and answered.
    EXPECT_TRUE(service.PostJson("/api/excel", "[{\"header\":\"h\",\"value\":[\"v\"]}]\n").Successful());
}

// A PDF that converts when nothing bounds the conversion too tightly.
const std::string kGoodPdf = BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});

Json::Value ConvertOnce(ServiceProcess& service);

TEST(ServiceSafeForms, AConversionWithinItsBoundsIsDone) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    Json::Value status = ConvertOnce(service);
    EXPECT_EQ(status["taskStatus"]["code"].asInt(), 2) << status.toStyledString();
}

// Uploads a small PDF for a conversion and runs pdf-to-text on it; the ended task's status.
Json::Value ConvertOnce(ServiceProcess& service) {
    Reply ticket = service.Get(service.ApiPath("/api/oss/clientToken?ext=pdf"));
    const Json::Value& t = ticket.json["data"];
    Reply upload = service.PostMultipartUrl(t["host"].asString(),
                                            {{"OSSAccessKeyId", t["ossaccessKeyId"].asString()},
                                             {"policy", t["policy"].asString()},
                                             {"signature", t["signature"].asString()},
                                             {"callback", t["callback"].asString()},
                                             {"key", t["key"].asString()}},
                                            "a.pdf", kGoodPdf);
    std::string nonce = service.Get(service.ApiPath("/api/dispatchTask/getNonceStr")).json["data"].asString();
    std::string object = upload.json["object"].asString();
    Reply task = service.PostJson("/api/dispatchTask/convert",
                                  "{\"fileInfoList\":[{\"ext\":\"pdf\",\"filename\":\"" + object + "\",\"key\":\"" + object +
                                      "\",\"size\":9}],\"nonceStr\":\"" + nonce + "\",\"operateType\":\"pdf-to-text\"}\n");
    if (!task.Successful()) return Json::Value();
    Json::Value status;
    EXPECT_TRUE(WaitFor(
        [&] {
            status = service.Get(service.ApiPath("/api/dispatchTask/info?taskId=" + task.json["data"].asString())).json["data"];
            return status["taskStatus"]["code"].asInt() >= 2;
        },
        "the task ended"));
    return status;
}

TEST(ServiceSafeForms, AConversionIsBoundedInMemory) {
    // So little address space that the converter cannot even start: the task fails with a text.
    ServiceProcess service({"--task-memory-mb=8"});
    ASSERT_TRUE(service.Start());
    Json::Value status = ConvertOnce(service);
    EXPECT_EQ(status["taskStatus"]["code"].asInt(), 3);
    EXPECT_FALSE(status["taskStatus"]["text"].asString().empty());
}

TEST(ServiceSafeForms, AConversionIsBoundedInTime) {
    // No time at all: the conversion is stopped and says why.
    ServiceProcess service({"--task-seconds=0"});
    ASSERT_TRUE(service.Start());
    Json::Value status = ConvertOnce(service);
    EXPECT_EQ(status["taskStatus"]["code"].asInt(), 3);
    EXPECT_NE(status["taskStatus"]["text"].asString().find("took longer than 0 seconds"), std::string::npos)
        << status["taskStatus"]["text"].asString();
}

} // namespace
} // namespace orvend::test

namespace orvend::test {
namespace {

TEST(ServiceLoad, ABurstOfConnectionsIsServedWhole) {
    // Many clients connecting in the same instant are all taken in and answered. They all come
    // from one address here, so its bound of connections at once is raised above them.
    ServiceProcess service({"--connections-per-address=400"});
    ASSERT_TRUE(service.Start());
    const int count = 300;
    std::vector<int> sockets;
    for (int i = 0; i < count; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(service.Port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval guard{60, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        sockets.push_back(fd);
    }
    const std::string request = "GET /orvend-api/api/dispatchTask/getNonceStr HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    for (int fd : sockets) send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    int answered = 0;
    for (int fd : sockets) {
        char reply[16] = {};
        if (recv(fd, reply, 15, MSG_WAITALL) > 0 && std::string(reply).rfind("HTTP/1.1 200", 0) == 0) ++answered;
        close(fd);
    }
    EXPECT_EQ(answered, count);
}

} // namespace
} // namespace orvend::test
