#include "service/ConnectionFront.h"

#include "service/ConnectionWatchdog.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Longer heads are handed on as they are: the library answers them 431 itself.
const size_t kHeadPeekBytes = 16 * 1024;
// Connections taken from the listening socket's queue in one round, so that a flood of them
// cannot starve the heads already waiting.
const int kAcceptsPerRound = 64;

struct Waiting {
    int fd = -1;
    std::string address;
    int port = 0;
    Clock::time_point deadline;
};

std::mutex g_lock; // one accepting thread; the lock guards against Stop()
std::atomic<bool> g_active{false};
int g_headSeconds = 10;
int g_perAddress = 16;
bool g_tls = false;
std::vector<Waiting> g_waiting;
std::deque<Waiting> g_ready;

int RawAccept(int fd, int flags) {
    return static_cast<int>(syscall(SYS_accept4, fd, nullptr, nullptr, flags));
}

// A short answer to a connection that is being closed; the socket is non-blocking, so a client
// that reads nothing cannot hold the front.
void Refuse(int fd, int status, const char* reason) {
    std::string body = std::string("{\"successful\":false,\"code\":") + std::to_string(status) + ",\"message\":\"" +
                       reason + "\",\"data\":{}}";
    std::string reply = "HTTP/1.1 " + std::to_string(status) + (status == 408 ? " Request Timeout" : " Too Many Requests") +
                        "\r\nContent-Type: application/json; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body;
    (void)!send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

int OpenFrom(const std::string& address) {
    int count = ConnectionWatchdog::OpenFrom(address);
    for (const Waiting& waiting : g_waiting) count += waiting.address == address;
    for (const Waiting& ready : g_ready) count += ready.address == address;
    return count;
}

// False when the listening socket is gone or failed (closed by the server's stop).
bool TakeNewConnections(int listener) {
    // The front takes what is queued and goes back to its poll(): the listening socket must
    // not block it (only the front accepts while it runs).
    int flags = fcntl(listener, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(listener, F_SETFL, flags | O_NONBLOCK);
    for (int i = 0; i < kAcceptsPerRound; ++i) {
        int fd = RawAccept(listener, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                // Out of descriptors: the waiting connections end first, by their deadlines.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return true;
            }
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED;
        }
        Waiting waiting;
        waiting.fd = fd;
        ConnectionWatchdog::Peer(fd, waiting.address, waiting.port);
        if (OpenFrom(waiting.address) >= g_perAddress) {
            Refuse(fd, 429, "too many connections from this address");
            continue;
        }
        waiting.deadline = Clock::now() + std::chrono::seconds(g_headSeconds);
        g_waiting.push_back(waiting);
    }
    return true;
}

// Whether the connection's head has come whole (or cannot be looked at: TLS); closed: the
// client went away or failed.
bool HeadArrived(const Waiting& waiting, bool& closed) {
    std::vector<char> peeked(kHeadPeekBytes);
    ssize_t got = recv(waiting.fd, peeked.data(), peeked.size(), MSG_PEEK | MSG_DONTWAIT);
    closed = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    if (got <= 0) return false;
    if (g_tls || static_cast<size_t>(got) == peeked.size()) return true;
    std::string_view text(peeked.data(), static_cast<size_t>(got));
    return text.find("\r\n\r\n") != std::string_view::npos;
}

void HandOn(Waiting waiting) {
    int flags = fcntl(waiting.fd, F_GETFL);
    if (flags >= 0) fcntl(waiting.fd, F_SETFL, flags & ~O_NONBLOCK);
    g_ready.push_back(std::move(waiting));
}

// One round of poll() over the listening socket and the waiting connections.
bool Round(int listener) {
    std::vector<pollfd> fds;
    fds.push_back({listener, POLLIN, 0});
    for (const Waiting& waiting : g_waiting) fds.push_back({waiting.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 250) < 0 && errno != EINTR) return false;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    auto now = Clock::now();
    std::vector<Waiting> still;
    for (size_t i = 0; i < g_waiting.size(); ++i) {
        Waiting& waiting = g_waiting[i];
        bool closed = false;
        if ((fds[i + 1].revents & (POLLIN | POLLERR | POLLHUP)) && HeadArrived(waiting, closed)) {
            HandOn(std::move(waiting));
        } else if (closed) {
            close(waiting.fd);
        } else if (now >= waiting.deadline) {
            Refuse(waiting.fd, 408, "the request head took too long");
        } else {
            still.push_back(std::move(waiting));
        }
    }
    g_waiting.swap(still);
    return !(fds[0].revents & POLLIN) || TakeNewConnections(listener);
}

} // namespace

namespace ConnectionFront {

void Start(int headSeconds, int perAddress, bool tls) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_headSeconds = headSeconds > 0 ? headSeconds : 1;
    g_perAddress = perAddress > 0 ? perAddress : 1;
    g_tls = tls;
    g_active = true;
}

void Stop() {
    g_active = false;
    std::lock_guard<std::mutex> hold(g_lock);
    for (const Waiting& waiting : g_waiting) close(waiting.fd);
    for (const Waiting& ready : g_ready) close(ready.fd);
    g_waiting.clear();
    g_ready.clear();
}

int Next(int fd) {
    std::lock_guard<std::mutex> hold(g_lock);
    while (g_active.load()) {
        if (!g_ready.empty()) {
            Waiting ready = std::move(g_ready.front());
            g_ready.pop_front();
            ConnectionWatchdog::Adopt(ready.fd, ready.address, ready.port, !g_tls);
            return ready.fd;
        }
        if (fcntl(fd, F_GETFD) < 0 || !Round(fd)) break;
    }
    errno = EBADF;
    return -1;
}

} // namespace ConnectionFront

// The HTTP library accepts its connections through this function.
extern "C" int accept(int fd, struct sockaddr* address, socklen_t* length) {
    if (g_active.load()) return ConnectionFront::Next(fd);
    return static_cast<int>(syscall(SYS_accept4, fd, address, length, 0));
}
