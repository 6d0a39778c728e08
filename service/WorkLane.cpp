#include "service/WorkLane.h"

WorkLane::WorkLane(std::string name, int threads, size_t queueBound, int retryAfterSeconds)
    : m_name(std::move(name)), m_bound(queueBound), m_retryAfter(retryAfterSeconds) {
    for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { Run(); });
}

WorkLane::~WorkLane() { Stop(); }

bool WorkLane::TryPost(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stop || m_queue.size() >= m_bound) return false;
        m_queue.push_back(std::move(work));
    }
    m_wake.notify_one();
    return true;
}

void WorkLane::Stop() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (auto& thread : m_threads)
        if (thread.joinable()) thread.join();
    m_threads.clear();
}

void WorkLane::Run() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait(hold, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop) return;
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        work();
    }
}
