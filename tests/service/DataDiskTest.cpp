// The data disk: a write the service could not make is a failed request, never a success; uploads
// stop while the disk is nearly full; uploads without an account have quotas; cloud uploads never
// saved as documents neither count against the account nor stay for ever.
#include "common/ServiceProcess.h"
#include "common/WaitFor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace orvend::test {
namespace {

// A conversion upload sent from the loopback address source; the answer.
std::string AnonymousUploadFrom(ServiceProcess& service, const std::string& source, const std::string& bytes) {
    return service.RawRequestFrom(source, service.AnonymousUploadRequest(bytes));
}

std::string StatusOf(const std::string& answer) { return answer.size() > 12 ? answer.substr(9, 3) : "none"; }

// The status an upload of length bytes is answered with before its body is read (the service
// refuses one it has no room for at its head; the body is never sent here).
std::string UploadHeadStatus(ServiceProcess& service, size_t length) {
    return service.RawStatusLine("POST /orvend-api/storage/upload HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                 "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
                                 std::to_string(length) + "\r\n\r\n")
        .substr(9, 3);
}

// Fills the file system of path until it refuses more; false when it never did.
bool FillUp(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::string block(65536, 'f');
    bool full = false;
    for (int i = 0; i < 4096 && !full; ++i) // 256 MiB at most: far more than the test's disk
        full = std::fwrite(block.data(), 1, block.size(), file) != block.size() || std::fflush(file) != 0;
    // The last bytes, smaller than a block.
    for (int i = 0; i < 65536 && full; ++i)
        if (std::fputc('f', file) == EOF || std::fflush(file) != 0) break;
    std::fclose(file);
    return full;
}

TEST(ServiceDisk, AFullDataDiskFailsTheWritesItCannotMakeAndStopsUploads) {
    // A data disk of its own, 20 MB: a tmpfs mounted in a mount namespace of the service's.
    if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "this machine refuses user namespaces";
    ServiceProcess service({"--min-free-mb=4"});
    std::filesystem::create_directories(service.DataDir());
    service.SetLauncher({"/usr/bin/unshare", "-rm", "sh", "-c", "mount -t tmpfs -o size=20m tmpfs \"$0\" && exec \"$@\"",
                         service.DataDir()});
    ASSERT_TRUE(service.Start());
    // The service's data folder as the service sees it.
    std::string data = "/proc/" + std::to_string(service.Pid()) + "/root" + service.DataDir();
    ASSERT_TRUE(std::filesystem::exists(data + "/orvend-service.db"));

    // While the disk has room, uploads are taken; once less than min-free-mb is left, refused.
    EXPECT_EQ(StatusOf(AnonymousUploadFrom(service, "127.0.0.1", std::string(100000, 'a'))), "200");
    EXPECT_EQ(UploadHeadStatus(service, 17000000), "507");

    service.PostJson("/api/sendCode", "{\"account\":\"full@example.org\",\"codeType\":\"EMAIL_LOGIN\"}\n");
    std::string code = service.LastCode("full@example.org");
    ASSERT_EQ(code.size(), 5u);
    ASSERT_TRUE(FillUp(data + "/filler"));

    // Nothing can be written now: a sign-in either fails, or its token works.
    Reply login = service.PostJson("/api/login", "{\"account\":\"full@example.org\",\"clientType\":\"WINDOWS\","
                                                 "\"codeOrPwd\":\"" + code + "\",\"loginType\":\"CODE\"}\n");
    if (login.Successful()) {
        EXPECT_TRUE(service.Get(service.ApiPath("/api/account/accountInfo"),
                                {{"Authorization", login.json["data"]["token"].asString()}})
                        .Successful())
            << "a sign-in answered as made with a token that does not work";
    } else {
        EXPECT_EQ(login.status, 503) << login.body;
    }
    Reply form = service.Get(service.ApiPath("/api/oss/clientToken?ext=pdf"));
    EXPECT_TRUE(form.status == 503 || !form.Successful()) << "an upload form answered as made: " << form.body;
    EXPECT_EQ(UploadHeadStatus(service, 1000), "507");

    // With room again the service takes uploads again.
    std::filesystem::remove(data + "/filler");
    EXPECT_EQ(StatusOf(AnonymousUploadFrom(service, "127.0.0.1", std::string(1000, 'd'))), "200");
}

TEST(ServiceDisk, UploadsRunningAtOnceKeepTheDisksFloor) {
    if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "this machine refuses user namespaces";
    // 20 MB with a floor of 4: room for three uploads of 5 MB, each alone fitting.
    ServiceProcess service({"--min-free-mb=4"});
    std::filesystem::create_directories(service.DataDir());
    service.SetLauncher({"/usr/bin/unshare", "-rm", "sh", "-c", "mount -t tmpfs -o size=20m tmpfs \"$0\" && exec \"$@\"",
                         service.DataDir()});
    ASSERT_TRUE(service.Start());
    const std::string head = "POST /orvend-api/storage/upload HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 5000000\r\n\r\n";
    std::vector<int> fds;
    for (int i = 0; i < 4; ++i) {
        int fd = service.ConnectFrom("127.0.0.1");
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
        fds.push_back(fd);
    }
    // The uploads whose heads were taken wait for their bodies; the one without room is refused.
    std::string refused;
    EXPECT_TRUE(WaitFor(
        [&] {
            for (int fd : fds) {
                char status[13] = {};
                if (recv(fd, status, 12, MSG_DONTWAIT | MSG_PEEK) == 12) refused += status;
            }
            return refused.find("HTTP/1.1 507") != std::string::npos;
        },
        "an upload refused at its head"));
    for (int fd : fds) close(fd);
}

TEST(ServiceDisk, AnonymousUploadsHaveQuotasPerAddressAndInAll) {
    ServiceProcess service({"--anonymous-bytes-per-address=1000000", "--anonymous-bytes=1500000"});
    ASSERT_TRUE(service.Start());
    const std::string bytes(600000, 'q');
    struct Case {
        const char* source;
        const char* status;
    } cases[] = {{"127.0.0.1", "200"}, {"127.0.0.1", "413"}, {"127.0.0.2", "200"}, {"127.0.0.3", "413"}};
    for (const Case& c : cases) {
        std::string answer = AnonymousUploadFrom(service, c.source, bytes);
        EXPECT_EQ(StatusOf(answer), c.status) << c.source << "\n" << answer.substr(0, 400);
    }
    // A signed-in upload is counted against its account, not the anonymous quotas.
    std::string token = service.SignInWithCode("counted@example.org")["token"].asString();
    EXPECT_FALSE(service.UploadDocument(token, "mine.pdf", bytes).empty());
}

TEST(ServiceDisk, UploadsRunningAtOnceDoNotOvershootTheAnonymousQuota) {
    // Room for five of the eight: each alone fits, together they do not.
    ServiceProcess service({"--anonymous-bytes-per-address=500000"});
    ASSERT_TRUE(service.Start());
    const int count = 8;
    const size_t held = 8; // the last bytes, within the closing boundary
    std::vector<int> fds;
    std::vector<std::string> tails;
    for (int i = 0; i < count; ++i) {
        std::string request = service.AnonymousUploadRequest(std::string(100000, static_cast<char>('a' + i)));
        int fd = service.ConnectFrom("127.0.0.1");
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, request.data(), request.size() - held, MSG_NOSIGNAL), static_cast<ssize_t>(request.size() - held));
        fds.push_back(fd);
        tails.push_back(request.substr(request.size() - held));
    }
    // Every upload is under way, its part file written, before any of them ends.
    auto partsWritten = [&] {
        int whole = 0;
        for (const auto& entry : std::filesystem::directory_iterator(service.DataDir() + "/tmp"))
            whole += entry.is_regular_file() && entry.file_size() >= 90000; // the writer buffers a few KB
        return whole == count;
    };
    ASSERT_TRUE(WaitFor(partsWritten, "every upload's part file"));
    for (int i = 0; i < count; ++i) send(fds[i], tails[i].data(), tails[i].size(), MSG_NOSIGNAL);
    int stored = 0;
    for (int fd : fds) {
        char status[13] = {};
        if (recv(fd, status, 12, MSG_WAITALL) == 12 && std::string(status) == "HTTP/1.1 200") ++stored;
        close(fd);
    }
    EXPECT_GE(stored, 1);
    EXPECT_LE(stored * 100000, 500000) << stored << " uploads of 100,000 bytes stored against a quota of 500,000";
}

TEST(ServiceDisk, UnsavedCloudUploadsDoNotCountAndAreSweptAfterTheirGrace) {
    ServiceProcess service({"--quota-bytes=1000000"});
    ASSERT_TRUE(service.Start());
    std::string token = service.SignInWithCode("unsaved@example.org")["token"].asString();
    const std::string bytes(400000, 'u');
    for (int i = 0; i < 3; ++i) {
        Reply form = service.PostJson("/api/file/oss/token", "{\"fileName\":\"u.pdf\"}\n", token);
        const Json::Value& data = form.json["data"];
        Reply stored = service.PostMultipartUrl(data["host"].asString(),
                                                {{"OSSAccessKeyId", data["ossaccessKeyId"].asString()},
                                                 {"policy", data["policy"].asString()},
                                                 {"signature", data["signature"].asString()},
                                                 {"callback", ""},
                                                 {"key", data["key"].asString()}},
                                                "u.pdf", bytes);
        ASSERT_EQ(stored.status, 200) << stored.body;
    }
    std::string saved = service.UploadDocument(token, "kept.pdf", bytes);
    ASSERT_FALSE(saved.empty()) << "uploads never saved were counted against the quota";
    // The quota counts documents: a second and third document still fit, a fourth does not.
    EXPECT_FALSE(service.UploadDocument(token, "kept2.pdf", bytes).empty());
    EXPECT_TRUE(service.UploadDocument(token, "kept3.pdf", bytes).empty());
    service.Stop();

    ServiceProcess restarted({"--unsaved-upload-hours=0"}, service.DataDir());
    ASSERT_TRUE(restarted.Start());
    size_t objects = 0;
    for (const auto& entry : std::filesystem::directory_iterator(service.DataDir() + "/objects")) {
        (void)entry;
        ++objects;
    }
    EXPECT_EQ(objects, 2u) << "the unsaved uploads stayed";
    std::string url = restarted.Get(restarted.ApiPath("/api/file/downloadUrl?id=" + saved), {{"Authorization", token}})
                          .json["data"]
                          .asString();
    EXPECT_EQ(restarted.GetUrl(url).body, bytes);
}

} // namespace
} // namespace orvend::test
