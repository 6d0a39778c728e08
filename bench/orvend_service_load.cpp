// Load on a running orvend-service over loopback: N clients sign in with their passwords, then
// list, upload 1 MB documents, download each back to compare it and remove it, for a fixed time.
//
//   orvend-service-load --port P --accounts PREFIX --password W [--clients 200] [--seconds 60]
//
// Account i is PREFIX + i + "@example.org" (made beforehand with orvend-service account-add, see
// bench/service_load.sh). Prints request counts, latencies (p50, p99 per request kind), the
// transfer rate, every error reply that is not a rate limit, and every lost or mixed-up file.
#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Stats {
    std::mutex lock;
    std::map<std::string, std::vector<double>> latencies; // ms per request kind
    std::atomic<int64_t> rateLimited{0}, busy{0}, errors{0}, mixedUp{0}, bytes{0};
    std::vector<std::string> errorSamples;
    void Add(const std::string& kind, double ms) {
        std::lock_guard<std::mutex> hold(lock);
        latencies[kind].push_back(ms);
    }
    void Error(const std::string& what) {
        ++errors;
        std::lock_guard<std::mutex> hold(lock);
        if (errorSamples.size() < 20) errorSamples.push_back(what);
    }
};

Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    if (!Json::parseFromStream(builder, in, &value, &errors)) return Json::Value();
    return value;
}

class Client {
public:
    Client(int port, Stats& stats) : m_http("127.0.0.1", port), m_stats(stats) {
        m_http.set_keep_alive(true);
        m_http.set_read_timeout(120, 0);
        m_http.set_write_timeout(120, 0);
    }

    // One timed request; false (counted) on an error reply, rate limits counted apart.
    bool Call(const std::string& kind, std::function<httplib::Result()> send, Json::Value* json = nullptr,
              std::string* body = nullptr) {
        auto start = Clock::now();
        httplib::Result result = send();
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        m_stats.Add(kind, ms);
        if (!result) {
            m_stats.Error(kind + ": transport " + httplib::to_string(result.error()));
            return false;
        }
        if (result->status == 429) {
            ++m_stats.rateLimited;
            return false;
        }
        // A lane of the service that is full: a client waits as long as it is told, and tries again.
        if (result->status == 503 && result->has_header("Retry-After")) {
            ++m_stats.busy;
            std::this_thread::sleep_for(std::chrono::seconds(std::atoi(result->get_header_value("Retry-After").c_str())));
            return false;
        }
        if (result->status != 200) {
            m_stats.Error(kind + ": status " + std::to_string(result->status) + " " + result->body.substr(0, 200));
            return false;
        }
        if (body) *body = result->body;
        if (json) {
            *json = Parse(result->body);
            bool ok = json->isObject() && ((*json)["successful"].asBool() || json->isMember("object"));
            if (!ok) {
                m_stats.Error(kind + ": " + result->body.substr(0, 200));
                return false;
            }
        }
        return true;
    }

    httplib::Client& Http() { return m_http; }

private:
    httplib::Client m_http;
    Stats& m_stats;
};

std::string Content(int client, int round) {
    std::string bytes(1024 * 1024, '\0');
    uint32_t x = static_cast<uint32_t>(client * 7919 + round * 104729 + 1);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        x = x * 1664525u + 1013904223u;
        std::memcpy(&bytes[i], &x, 4);
    }
    return bytes;
}

// The program's boundary: libmicrohttpd's form reader (0.9.75) fails on one of a single
// character, which no client of ours or browser sends.
const char kBoundary[] = "----OrvEdt_OCRPOST";

std::string Field(const std::string& name, const std::string& value) {
    return std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
           "\r\n";
}

void Run(int port, int index, const std::string& account, const std::string& password, Clock::time_point end,
         Stats& stats) {
    Client client(port, stats);
    Json::Value reply;
    std::string login = "{\"account\":\"" + account + "\",\"clientType\":\"WINDOWS\",\"codeOrPwd\":\"" + password +
                        "\",\"loginType\":\"PWD\"}\n";
    bool signedIn = false;
    while (!signedIn && Clock::now() < end)
        signedIn = client.Call("sign-in", [&] { return client.Http().Post("/orvend-api/api/login", login, "application/json"); },
                               &reply);
    if (!signedIn) return;
    std::string token = reply["data"]["token"].asString();
    httplib::Headers auth = {{"Authorization", token}};
    for (int round = 0; Clock::now() < end; ++round) {
        client.Call("list", [&] { return client.Http().Get("/orvend-api/api/file/page?current=1&size=200", auth); }, &reply);
        Json::Value form;
        if (!client.Call("upload-form", [&] {
                return client.Http().Post("/orvend-api/api/file/oss/token", auth, "{\"fileName\":\"load.pdf\"}\n",
                                          "application/json");
            }, &form))
            continue;
        const Json::Value& f = form["data"];
        std::string content = Content(index, round);
        std::string body = Field("OSSAccessKeyId", f["ossaccessKeyId"].asString()) + Field("policy", f["policy"].asString()) +
                           Field("signature", f["signature"].asString()) + Field("callback", f["callback"].asString()) +
                           Field("key", f["key"].asString()) +
                           "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"load.pdf\"\r\n"
                           "Content-Type: application/pdf\r\n\r\n" + content + "\r\n--" + kBoundary + "--\r\n";
        Json::Value stored;
        if (!client.Call("storage-upload", [&] {
                return client.Http().Post("/orvend-api/storage/upload", body,
                                          std::string("multipart/form-data; boundary=") + kBoundary);
            }, &stored))
            continue;
        stats.bytes += static_cast<int64_t>(content.size());
        Json::Value saved;
        std::string name = "load-" + std::to_string(index) + "-" + std::to_string(round) + ".pdf";
        if (!client.Call("save", [&] {
                return client.Http().Post("/orvend-api/api/file/save", auth,
                                          "{\"md5\":\"\",\"name\":\"" + name + "\",\"objectKey\":\"" +
                                              stored["object"].asString() + "\"}\n",
                                          "application/json");
            }, &saved))
            continue;
        std::string id = saved["data"]["id"].asString();
        Json::Value address;
        if (!client.Call("download-url", [&] {
                return client.Http().Get("/orvend-api/api/file/downloadUrl?id=" + id, auth);
            }, &address))
            continue;
        std::string url = address["data"].asString();
        std::string path = url.substr(url.find("/orvend-api/"));
        std::string back;
        if (client.Call("download", [&] { return client.Http().Get(path); }, nullptr, &back)) {
            stats.bytes += static_cast<int64_t>(back.size());
            if (back != content) {
                ++stats.mixedUp;
                stats.Error("download of " + name + " differs from its upload");
            }
        }
        client.Call("remove", [&] {
            return client.Http().Post("/orvend-api/api/file/remove?id=" + id, auth, "{}\r\n", "application/json");
        }, &reply);
    }
}

double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t index = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[index];
}

} // namespace

int main(int argc, char** argv) {
    int port = 0, clients = 200, seconds = 60;
    std::string prefix, password;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        std::string value = argv[i + 1];
        if (name == "--port") port = std::atoi(value.c_str());
        else if (name == "--clients") clients = std::clamp(std::atoi(value.c_str()), 1, 1000);
        else if (name == "--seconds") seconds = std::clamp(std::atoi(value.c_str()), 1, 600);
        else if (name == "--accounts") prefix = value;
        else if (name == "--password") password = value;
    }
    if (port <= 0 || prefix.empty() || password.empty()) {
        std::fprintf(stderr, "usage: orvend-service-load --port P --accounts PREFIX --password W [--clients N] [--seconds S]\n");
        return 2;
    }
    Stats stats;
    auto start = Clock::now();
    auto end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(Run, port, i, prefix + std::to_string(i) + "@example.org", password, end, std::ref(stats));
    for (auto& thread : threads) thread.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    int64_t total = 0;
    std::printf("%-15s %8s %9s %9s %9s\n", "request", "count", "p50 ms", "p99 ms", "max ms");
    for (auto& [kind, values] : stats.latencies) {
        total += static_cast<int64_t>(values.size());
        std::printf("%-15s %8zu %9.1f %9.1f %9.1f\n", kind.c_str(), values.size(), Percentile(values, 0.5),
                    Percentile(values, 0.99), values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()));
    }
    std::printf("clients %d, %.1f s: %lld requests (%.0f/s), %.1f MB moved (%.1f MB/s), %lld rate-limited, "
                "%lld busy (503, tried again after Retry-After), %lld errors, %lld lost or mixed-up files\n",
                clients, elapsed, static_cast<long long>(total), static_cast<double>(total) / elapsed,
                static_cast<double>(stats.bytes.load()) / 1048576.0, static_cast<double>(stats.bytes.load()) / 1048576.0 / elapsed,
                static_cast<long long>(stats.rateLimited.load()), static_cast<long long>(stats.busy.load()),
                static_cast<long long>(stats.errors.load()),
                static_cast<long long>(stats.mixedUp.load()));
    for (const std::string& sample : stats.errorSamples) std::printf("error: %s\n", sample.c_str());
    return stats.errors == 0 && stats.mixedUp == 0 ? 0 : 1;
}
