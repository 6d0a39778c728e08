#pragma once
// A fixed number of threads and a bounded queue of work for them. Work that waits (a password
// hash, a mail hook, a spreadsheet) waits here instead of on a connection's thread; when the
// queue is full, new work is refused at once and its request answered 503.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class WorkLane {
public:
    WorkLane(std::string name, int threads, size_t queueBound, int retryAfterSeconds);
    ~WorkLane();
    WorkLane(const WorkLane&) = delete;
    WorkLane& operator=(const WorkLane&) = delete;

    // Queues the work; false when the queue is full or the lane stopped.
    bool TryPost(std::function<void()> work);
    // Lets what runs end and drops what waits (its requests are ended with their connections).
    void Stop();
    int RetryAfterSeconds() const { return m_retryAfter; }
    const std::string& Name() const { return m_name; }

private:
    void Run();
    std::string m_name;
    size_t m_bound;
    int m_retryAfter;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};
