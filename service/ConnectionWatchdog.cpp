#include "service/ConnectionWatchdog.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

using Clock = std::chrono::steady_clock;

// The watchdog keeps a descriptor of its own for each connection (a duplicate of the library's):
// the library's thread closes its descriptor whenever the connection ends, and its number may at
// once be given to another connection, a pipe or a file, which a shutdown through that number
// would hit. The connection's own end is seen on the duplicate: the library shuts the socket down
// both ways before it closes it.
struct Connection {
    std::string address;
    int port = 0;
    Clock::time_point start;     // of the current request (or of the wait for it)
    bool headDone = false;       // the current request's head has come whole
};

std::mutex g_lock;
std::condition_variable g_wake;
std::unordered_map<int, Connection> g_connections; // by the watchdog's own descriptor
bool g_stop = false;
bool g_running = false;
int g_seconds = 120;
int g_headSeconds = 10;
std::thread g_thread;
std::atomic<int64_t> g_timedOut{0};

// Whether the connection is still being served: not shut down both ways (by the library, done
// with it), not reset or failed.
bool StillOpen(int own) {
    pollfd state{own, 0, 0};
    return poll(&state, 1, 0) == 0;
}

// Lets go of the watchdog's descriptor; the caller holds g_lock.
std::unordered_map<int, Connection>::iterator Forget(std::unordered_map<int, Connection>::iterator it) {
    close(it->first);
    return g_connections.erase(it);
}

void Watch() {
    std::unique_lock<std::mutex> hold(g_lock);
    while (!g_stop) {
        g_wake.wait_for(hold, std::chrono::milliseconds(500));
        auto now = Clock::now();
        for (auto it = g_connections.begin(); it != g_connections.end();) {
            if (!StillOpen(it->first)) {
                it = Forget(it);
                continue;
            }
            auto age = now - it->second.start;
            if (age > std::chrono::seconds(g_seconds) ||
                (!it->second.headDone && age > std::chrono::seconds(g_headSeconds))) {
                shutdown(it->first, SHUT_RDWR); // the socket itself: the library's reads end
                ++g_timedOut;
                it = Forget(it);
                continue;
            }
            ++it;
        }
    }
}

template <typename F>
void WithPeer(const std::string& address, int port, F change) {
    std::lock_guard<std::mutex> hold(g_lock);
    for (auto& [fd, connection] : g_connections) {
        if (connection.port == port && connection.address == address) {
            change(connection);
            return;
        }
    }
}

} // namespace

namespace ConnectionWatchdog {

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

void Start(int requestSeconds, int headSeconds) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_seconds = requestSeconds > 0 ? requestSeconds : 1;
    g_headSeconds = headSeconds > 0 ? headSeconds : 1;
    g_stop = false;
    g_running = true;
    g_thread = std::thread(Watch);
}

void Stop() {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_stop = true;
        g_running = false;
    }
    g_wake.notify_all();
    if (g_thread.joinable()) g_thread.join();
    std::lock_guard<std::mutex> hold(g_lock);
    for (auto it = g_connections.begin(); it != g_connections.end();) it = Forget(it);
}

void Adopt(int fd, const std::string& address, int port, bool headDone) {
    Connection entry;
    entry.address = address;
    entry.port = port;
    entry.start = Clock::now();
    entry.headDone = headDone;
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_running) return;
    int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own >= 0) g_connections[own] = entry;
}

void HeadDone(const std::string& address, int port) {
    WithPeer(address, port, [](Connection& connection) { connection.headDone = true; });
}

void RequestDone(const std::string& address, int port) {
    WithPeer(address, port, [](Connection& connection) {
        connection.start = Clock::now();
        connection.headDone = false; // the next request's head is awaited
    });
}

int OpenFrom(const std::string& address) {
    std::lock_guard<std::mutex> hold(g_lock);
    int count = 0;
    for (auto it = g_connections.begin(); it != g_connections.end();) {
        if (!StillOpen(it->first)) {
            it = Forget(it);
            continue;
        }
        count += it->second.address == address;
        ++it;
    }
    return count;
}

int64_t TimedOut() { return g_timedOut.load(); }

} // namespace ConnectionWatchdog
