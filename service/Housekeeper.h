#pragma once
// Clears what only lives for a while: the files of conversions and spreadsheets after their
// keeping time, cloud uploads never saved as a document, and expired codes, tokens, tickets,
// forms and sessions. Runs at start and hourly, in the running service only: a command run beside
// it (account-add) must not sweep away what the service is in the middle of.
#include "service/ServiceContext.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class Housekeeper {
public:
    explicit Housekeeper(ServiceContext& context) : m_ctx(context) {}
    ~Housekeeper() { Stop(); }
    void Start();
    void Stop();
    // One round; returns the number of stored files removed.
    int Sweep();
    // Removes what a stopped or killed service left in tmp/: half-received uploads and the work
    // folders of conversions. Only before the conversions start.
    void ClearTemporaryFiles();

private:
    ServiceContext& m_ctx;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
};
