// A service killed with SIGKILL in the middle of uploads keeps every record and upload it had
// answered for.
#include "service/ServiceProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

namespace orvend::test {
namespace {

std::string Content(int n) {
    std::string bytes(200000 + n * 1000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 13 + n * 7) & 0xff);
    return bytes;
}

TEST(ServiceCrash, KillNineLosesNothingAnswered) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string token = service.SignInWithCode("crash@example.org")["token"].asString();
    ASSERT_FALSE(token.empty());

    std::mutex lock;
    std::map<std::string, int> answered; // document id -> content number
    std::atomic<int> count{0};
    std::atomic<int> attempts{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> uploaders;
    for (int t = 0; t < 4; ++t) {
        uploaders.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                int n = t * 1000 + i;
                ++attempts;
                std::string id = service.UploadDocument(token, "doc" + std::to_string(n) + ".pdf", Content(n));
                if (id.empty()) continue; // cut off by the kill: not answered, not counted
                std::lock_guard<std::mutex> hold(lock);
                answered[id] = n;
                ++count;
            }
        });
    }
    while (count < 12 && attempts < 2000) std::this_thread::yield();
    service.Kill9(); // while the uploaders are in the middle of their next uploads
    stop = true;
    for (auto& thread : uploaders) thread.join();

    ASSERT_TRUE(service.Start());
    // The session survives: its tokens were committed.
    EXPECT_TRUE(service.Get(service.ApiPath("/api/account/accountInfo"), {{"Authorization", token}}).Successful());
    Reply list = service.Get(service.ApiPath("/api/file/page?current=1&size=200"), {{"Authorization", token}});
    ASSERT_TRUE(list.Successful());
    std::map<std::string, std::string> listed;
    for (const Json::Value& item : list.json["data"]["result"]) listed[item["id"].asString()] = item["name"].asString();
    ASSERT_GE(answered.size(), 12u);
    for (const auto& [id, n] : answered) {
        ASSERT_EQ(listed.count(id), 1u) << id;
        EXPECT_EQ(listed[id], "doc" + std::to_string(n) + ".pdf");
        std::string url = service.Get(service.ApiPath("/api/file/downloadUrl?id=" + id), {{"Authorization", token}})
                              .json["data"].asString();
        EXPECT_TRUE(service.GetUrl(url).body == Content(n)) << id;
    }
    // Half-written uploads of the killed service were cleared away at the start.
    for (const auto& entry : std::filesystem::directory_iterator(service.DataDir() + "/tmp"))
        ADD_FAILURE() << "left behind: " << entry.path();
}

} // namespace
} // namespace orvend::test
