#include "service/ConnectionWatchdog.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

struct Connection {
    ino_t inode = 0; // tells a reused descriptor number from the connection it was
    std::string address;
    int port = 0;
    std::chrono::steady_clock::time_point start;
};

std::mutex g_lock;
std::condition_variable g_wake;
std::unordered_map<int, Connection> g_connections;
std::atomic<bool> g_active{false};
bool g_stop = false;
int g_seconds = 120;
std::thread g_thread;
std::atomic<int64_t> g_timedOut{0};

void Peer(int fd, std::string& address, int& port) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return;
    char text[INET6_ADDRSTRLEN] = "";
    if (peer.ss_family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&peer);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (peer.ss_family == AF_INET6) {
        auto* in = reinterpret_cast<sockaddr_in6*>(&peer);
        inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        port = ntohs(in->sin6_port);
    }
    address = text;
}

void Watch() {
    std::unique_lock<std::mutex> hold(g_lock);
    while (!g_stop) {
        g_wake.wait_for(hold, std::chrono::milliseconds(500));
        auto now = std::chrono::steady_clock::now();
        for (auto it = g_connections.begin(); it != g_connections.end();) {
            struct stat info {};
            if (fstat(it->first, &info) != 0 || info.st_ino != it->second.inode) {
                it = g_connections.erase(it); // closed, perhaps reused by another file
                continue;
            }
            if (now - it->second.start > std::chrono::seconds(g_seconds)) {
                shutdown(it->first, SHUT_RDWR);
                ++g_timedOut;
                it = g_connections.erase(it);
                continue;
            }
            ++it;
        }
    }
}

} // namespace

// The HTTP library accepts its connections through this function.
extern "C" int accept(int fd, struct sockaddr* address, socklen_t* length) {
    int connection = static_cast<int>(syscall(SYS_accept4, fd, address, length, 0));
    if (connection < 0 || !g_active.load()) return connection;
    Connection entry;
    struct stat info {};
    if (fstat(connection, &info) != 0) return connection;
    entry.inode = info.st_ino;
    entry.start = std::chrono::steady_clock::now();
    Peer(connection, entry.address, entry.port);
    std::lock_guard<std::mutex> hold(g_lock);
    g_connections[connection] = entry;
    return connection;
}

namespace ConnectionWatchdog {

void Start(int requestSeconds) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_seconds = requestSeconds > 0 ? requestSeconds : 1;
    g_stop = false;
    g_thread = std::thread(Watch);
    g_active = true;
}

void Stop() {
    g_active = false;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_stop = true;
    }
    g_wake.notify_all();
    if (g_thread.joinable()) g_thread.join();
}

void RequestDone(const std::string& address, int port) {
    std::lock_guard<std::mutex> hold(g_lock);
    for (auto& [fd, connection] : g_connections) {
        if (connection.port == port && connection.address == address) {
            connection.start = std::chrono::steady_clock::now();
            return;
        }
    }
}

int64_t TimedOut() { return g_timedOut.load(); }

} // namespace ConnectionWatchdog
