#include "service/ConnectionTable.h"

#include <sys/socket.h>

struct ConnectionTable::Entry {
    int fd = -1;
    std::string address;
    Clock::time_point deadline = Clock::time_point::max(); // max: no head is being waited for
    bool answeredBefore = false;
    bool overBound = false;
    bool cut = false;
};

ConnectionTable::ConnectionTable(int headSeconds, int perAddress, bool tls)
    : m_headTime(headSeconds), m_perAddress(perAddress), m_tls(tls) {}

ConnectionTable::~ConnectionTable() {
    Stop();
    for (auto& [fd, entry] : m_accepted) delete entry;
}

void ConnectionTable::Start() {
    m_sweeper = std::thread([this] { Sweep(); });
}

void ConnectionTable::Stop() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_sweeper.joinable()) m_sweeper.join();
}

void ConnectionTable::Forget(Entry* entry) {
    m_entries.erase(entry);
    auto count = m_perAddressCount.find(entry->address);
    if (count != m_perAddressCount.end() && --count->second <= 0) m_perAddressCount.erase(count);
    delete entry;
}

void ConnectionTable::Accepted(int fd, const std::string& address) {
    auto* entry = new Entry;
    entry->fd = fd;
    entry->address = address;
    std::lock_guard<std::mutex> hold(m_lock);
    // A descriptor given out again: the connection it was accepted for ended before it was taken up.
    auto stale = m_accepted.find(fd);
    if (stale != m_accepted.end()) Forget(stale->second);
    entry->overBound = ++m_perAddressCount[address] > m_perAddress;
    m_accepted[fd] = entry;
}

void ConnectionTable::Dropped(int fd) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto accepted = m_accepted.find(fd);
    if (accepted == m_accepted.end()) return;
    Forget(accepted->second);
    m_accepted.erase(accepted);
}

ConnectionTable::Entry* ConnectionTable::Opened(int fd, const std::string& address) {
    std::lock_guard<std::mutex> hold(m_lock);
    Entry* entry = nullptr;
    auto accepted = m_accepted.find(fd);
    if (accepted != m_accepted.end()) {
        entry = accepted->second;
        m_accepted.erase(accepted);
    } else {
        entry = new Entry;
        entry->fd = fd;
        entry->address = address;
        entry->overBound = ++m_perAddressCount[address] > m_perAddress;
    }
    entry->deadline = Clock::now() + m_headTime;
    m_entries.insert(entry);
    return entry;
}

void ConnectionTable::Closed(Entry* entry) {
    if (!entry) return;
    std::lock_guard<std::mutex> hold(m_lock);
    Forget(entry);
}

ConnectionTable::Head ConnectionTable::HeadArrived(Entry* entry) {
    if (!entry) return Head::Whole;
    std::lock_guard<std::mutex> hold(m_lock);
    entry->deadline = Clock::time_point::max();
    return entry->cut ? Head::Cut : entry->overBound ? Head::OverBound : Head::Whole;
}

void ConnectionTable::Answered(Entry* entry) {
    if (!entry) return;
    std::lock_guard<std::mutex> hold(m_lock);
    entry->answeredBefore = true;
    if (!entry->cut) entry->deadline = Clock::now() + m_headTime;
}

void ConnectionTable::Sweep() {
    static const char kTimeout[] =
        "HTTP/1.1 408 Request Timeout\r\nContent-Type: application/json; charset=utf-8\r\nConnection: close\r\n"
        "Content-Length: 84\r\n\r\n"
        "{\"successful\":false,\"code\":408,\"message\":\"the request head took too long\",\"data\":{}}";
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_wake.wait_for(hold, std::chrono::milliseconds(250), [this] { return m_stop; })) {
        auto now = Clock::now();
        for (Entry* entry : m_entries) {
            if (entry->deadline > now) continue;
            // The server's thread reads this socket but writes nothing to it before the head is
            // whole; Closed() waits for this lock before the socket is closed.
            if (!m_tls && !entry->answeredBefore)
                (void)!send(entry->fd, kTimeout, sizeof kTimeout - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            shutdown(entry->fd, SHUT_RDWR);
            entry->cut = true;
            entry->deadline = Clock::time_point::max();
        }
    }
}
