// Cloud documents: the upload form, the storage POST, new documents and versions, the list,
// download addresses and removal; each account sees only its own documents.
#include "common/ServiceProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orvend::test {
namespace {

std::string Bytes(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed) & 0xff);
    return bytes;
}

Reply List(ServiceProcess& service, const std::string& token) {
    return service.Get(service.ApiPath("/api/file/page?current=1&size=200"), {{"Authorization", token}});
}

TEST(ServiceCloud, UploadListDownloadUpdateRemove) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string token = service.SignInWithCode("cloud@example.org")["token"].asString();

    Reply form = service.PostJson("/api/file/oss/token", "{\"fileName\":\"report.pdf\"}\n", token);
    ASSERT_TRUE(form.Successful()) << form.body;
    for (const char* member : {"ossaccessKeyId", "policy", "signature", "callback", "key", "host"})
        EXPECT_TRUE(form.json["data"][member].isString()) << member;
    EXPECT_EQ(form.json["data"]["host"].asString(), service.Base() + "/orvend-api/storage/upload");

    std::string first = Bytes(70000, 1);
    std::string id = service.UploadDocument(token, "report.pdf", first);
    ASSERT_FALSE(id.empty());

    Reply list = List(service, token);
    ASSERT_TRUE(list.Successful()) << list.body;
    const Json::Value& data = list.json["data"];
    EXPECT_EQ(data["curPage"].asInt(), 1);
    EXPECT_EQ(data["totalCount"].asInt(), 1);
    EXPECT_EQ(data["totalPage"].asInt(), 1);
    EXPECT_GT(data["pageSize"].asInt(), 0);
    ASSERT_EQ(data["result"].size(), 1u);
    const Json::Value& item = data["result"][0];
    EXPECT_EQ(item["id"].asString(), id);
    EXPECT_EQ(item["name"].asString(), "report.pdf");
    EXPECT_EQ(item["size"].asString(), "70000");
    EXPECT_EQ(item["md5"].asString().size(), 32u);
    EXPECT_EQ(item["updateTime"].asString().size(), 19u);
    EXPECT_FALSE(item["objectKey"].asString().empty());

    Reply address = service.Get(service.ApiPath("/api/file/downloadUrl?id=" + id), {{"Authorization", token}});
    ASSERT_TRUE(address.Successful());
    std::string url = address.json["data"].asString();
    EXPECT_EQ(url.rfind(service.Base() + "/", 0), 0u);
    EXPECT_EQ(url.find(token), std::string::npos);
    Reply content = service.GetUrl(url); // the program sends no header with it
    EXPECT_EQ(content.status, 200);
    EXPECT_TRUE(content.body == first);

    // A new version replaces the content under the same id.
    std::string second = Bytes(5000, 2);
    Reply form2 = service.PostJson("/api/file/oss/token", "{\"fileName\":\"report.pdf\"}\n", token);
    const Json::Value& f = form2.json["data"];
    Reply stored = service.PostMultipartUrl(f["host"].asString(),
                                            {{"OSSAccessKeyId", f["ossaccessKeyId"].asString()},
                                             {"policy", f["policy"].asString()},
                                             {"signature", f["signature"].asString()},
                                             {"callback", f["callback"].asString()},
                                             {"key", f["key"].asString()}},
                                            "report.pdf", second);
    ASSERT_EQ(stored.status, 200) << stored.body;
    Reply updated = service.PostJson("/api/file/update",
                                     "{\"id\":\"" + id + "\",\"md5\":\"\",\"objectKey\":\"" +
                                         stored.json["object"].asString() + "\"}\n",
                                     token);
    EXPECT_TRUE(updated.Successful()) << updated.body;
    url = service.Get(service.ApiPath("/api/file/downloadUrl?id=" + id), {{"Authorization", token}}).json["data"].asString();
    EXPECT_TRUE(service.GetUrl(url).body == second);
    EXPECT_EQ(List(service, token).json["data"]["result"][0]["size"].asString(), "5000");

    Reply removed = service.Post(service.ApiPath("/api/file/remove?id=" + id), "{}\r\n", {{"Authorization", token}},
                                 "application/json");
    EXPECT_TRUE(removed.Successful());
    EXPECT_EQ(List(service, token).json["data"]["result"].size(), 0u);
    EXPECT_NE(service.GetUrl(url).status, 200);
}

TEST(ServiceCloud, AnotherAccountsDocumentIsUnknown) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string alice = service.SignInWithCode("alice@example.org")["token"].asString();
    std::string bob = service.SignInWithCode("bob@example.org")["token"].asString();
    std::string id = service.UploadDocument(alice, "secret.pdf", Bytes(1000, 3));
    ASSERT_FALSE(id.empty());

    EXPECT_EQ(List(service, bob).json["data"]["result"].size(), 0u);
    Reply address = service.Get(service.ApiPath("/api/file/downloadUrl?id=" + id), {{"Authorization", bob}});
    EXPECT_FALSE(address.Successful());
    Reply removed = service.Post(service.ApiPath("/api/file/remove?id=" + id), "{}\r\n", {{"Authorization", bob}},
                                 "application/json");
    EXPECT_FALSE(removed.Successful());
    // Bob cannot take Alice's stored object into a document or a version of his own.
    std::string key = List(service, alice).json["data"]["result"][0]["objectKey"].asString();
    EXPECT_FALSE(service.PostJson("/api/file/save", "{\"md5\":\"\",\"name\":\"x\",\"objectKey\":\"" + key + "\"}\n", bob)
                     .Successful());
    ASSERT_FALSE(service.UploadDocument(bob, "mine.pdf", Bytes(10, 4)).empty());
    EXPECT_FALSE(service.PostJson("/api/file/update", "{\"id\":\"" + id + "\",\"md5\":\"\",\"objectKey\":\"" + key + "\"}\n", bob)
                     .Successful());
    // Alice's document is untouched, and requests without a token are refused.
    EXPECT_EQ(List(service, alice).json["data"]["result"].size(), 1u);
    EXPECT_FALSE(service.Get(service.ApiPath("/api/file/page?current=1&size=200")).Successful());
}

TEST(ServiceCloud, OversizedUploadIsRefusedAndNothingIsKept) {
    ServiceProcess service({"--max-upload-bytes=100000"});
    ASSERT_TRUE(service.Start());
    std::string token = service.SignInWithCode("big@example.org")["token"].asString();
    EXPECT_TRUE(service.UploadDocument(token, "big.pdf", Bytes(300000, 5)).empty());
    Reply form = service.PostJson("/api/file/oss/token", "{\"fileName\":\"big.pdf\"}\n", token);
    const Json::Value& f = form.json["data"];
    // Read until it passes the bound...
    Reply stored = service.PostMultipartUrl(f["host"].asString(),
                                            {{"OSSAccessKeyId", f["ossaccessKeyId"].asString()},
                                             {"policy", f["policy"].asString()},
                                             {"signature", f["signature"].asString()},
                                             {"callback", f["callback"].asString()},
                                             {"key", f["key"].asString()}},
                                            "big.pdf", Bytes(300000, 6));
    EXPECT_EQ(stored.status, 413);
    EXPECT_FALSE(stored.Successful());
    // ...or refused on its announced length alone, before any of it is read.
    // The status, not its reason phrase: RFC 9110 renamed 413 "Content Too Large".
    EXPECT_EQ(service.RawStatusLine("POST /orvend-api/storage/upload HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data;"
                                    " boundary=b\r\nContent-Length: 1200000\r\n\r\n")
                  .substr(0, 12),
              "HTTP/1.1 413");
    EXPECT_TRUE(std::filesystem::is_empty(service.DataDir() + "/objects"));
    // Within the bound the same account uploads.
    EXPECT_FALSE(service.UploadDocument(token, "small.pdf", Bytes(90000, 7)).empty());
}

TEST(ServiceCloud, QuotaBoundsAnAccountsDocuments) {
    ServiceProcess service({"--quota-bytes=150000"});
    ASSERT_TRUE(service.Start());
    std::string token = service.SignInWithCode("full@example.org")["token"].asString();
    EXPECT_FALSE(service.UploadDocument(token, "a.pdf", Bytes(100000, 8)).empty());
    EXPECT_TRUE(service.UploadDocument(token, "b.pdf", Bytes(100000, 9)).empty());
    EXPECT_EQ(List(service, token).json["data"]["totalCount"].asInt(), 1);
}

TEST(ServiceCloud, StoredNameIsTheServicesNeverTheClients) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string token = service.SignInWithCode("names@example.org")["token"].asString();
    std::string id = service.UploadDocument(token, "../../escape.pdf", Bytes(100, 10));
    ASSERT_FALSE(id.empty());
    EXPECT_FALSE(std::filesystem::exists(service.DataDir() + "/../escape.pdf"));
    EXPECT_FALSE(std::filesystem::exists(service.DataDir() + "/escape.pdf"));
    for (const auto& entry : std::filesystem::directory_iterator(service.DataDir() + "/objects"))
        EXPECT_EQ(entry.path().filename().string().find_first_not_of("0123456789abcdef"), std::string::npos);
    // The name stays the document's name in the list.
    EXPECT_EQ(List(service, token).json["data"]["result"][0]["name"].asString(), "../../escape.pdf");
}

} // namespace
} // namespace orvend::test
