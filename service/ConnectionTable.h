#pragma once
// The connections the server has open: their client addresses, and the deadline of each request
// head that has not come whole. libmicrohttpd's own timeout counts from a connection's last
// activity, so a client sending a byte now and then would keep its head open for ever; here a
// head has head-seconds from the accept (or from the answer before, on a kept-alive connection).
// Past it the socket is shut down, which ends the connection in the server's own thread; a
// plain first head is answered 408 before. The table also counts connections per address: the
// server answers those over connections-per-address 429 once their head has come.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

class ConnectionTable {
public:
    struct Entry;
    enum class Head { Whole, OverBound, Cut };

    ConnectionTable(int headSeconds, int perAddress, bool tls);
    ~ConnectionTable();
    void Start();
    void Stop();

    // A connection was accepted (by the one accepting thread, in the order clients came): it is
    // counted against its address now, so that the connections over the bound are the latest.
    void Accepted(int fd, const std::string& address);
    // The server could not take an accepted connection (it closed the socket).
    void Dropped(int fd);
    // The server took the accepted connection up; its head's clock starts.
    Entry* Opened(int fd, const std::string& address);
    // The server is done with the connection (its socket is closed after this returns).
    void Closed(Entry* entry);
    // The head of the connection's request has come whole; its clock stops.
    Head HeadArrived(Entry* entry);
    // The request was answered; the next head's clock starts.
    void Answered(Entry* entry);

private:
    void Sweep();
    void Forget(Entry* entry); // under the lock
    using Clock = std::chrono::steady_clock;
    std::chrono::seconds m_headTime;
    int m_perAddress;
    bool m_tls;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::set<Entry*> m_entries;
    std::map<int, Entry*> m_accepted; // accepted, not yet taken up by the server
    std::map<std::string, int> m_perAddressCount;
    std::thread m_sweeper;
};
