/*
 * Runs child processes on a fixed set of threads fed from one bounded queue. Read blocks the
 * caller while the queue is full, Work runs jobs outside the lock, and Finish drains the queue and
 * joins the threads. The first failure empties the queue and turns later Reads away, so the caller
 * learns of it only through Failure.
 */
#include "service/PageReaders.h"

#include "service/ChildProgram.h"

#include <cstdio>

PageReaders::PageReaders(int slots, int total, std::function<void(int, int)> progress)
    : m_progress(std::move(progress)), m_slots(slots < 1 ? 1 : slots), m_total(total) {
    for (int i = 0; i < m_slots; ++i) m_threads.emplace_back([this] { Work(); });
}

PageReaders::~PageReaders() { Finish(); }

void PageReaders::Read(std::vector<std::string> argv, std::string folder, bool isolate, std::string picture) {
    std::unique_lock<std::mutex> hold(m_lock);
    // With 2 slots, two running and two queued jobs make a fifth Read wait.
    m_changed.wait(hold, [this] { return static_cast<int>(m_jobs.size()) < m_slots || !m_failure.empty(); });
    if (!m_failure.empty()) return;
    m_jobs.push_back({std::move(argv), std::move(folder), isolate, std::move(picture)});
    m_changed.notify_all();
}

void PageReaders::Finish() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_closing = true;
    }
    m_changed.notify_all();
    // Joined without the lock, which workers need to finish; clearing the list lets the destructor
    // call Finish again.
    for (auto& thread : m_threads) thread.join();
    m_threads.clear();
}

std::string PageReaders::Failure() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_failure;
}

void PageReaders::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_changed.wait(hold, [this] { return !m_jobs.empty() || m_closing; });
            // Closing alone ends no worker while jobs remain.
            if (m_jobs.empty() || !m_failure.empty()) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        m_changed.notify_all();
        std::string error;
        bool ok = ChildProgram::Run(job.argv, job.folder, job.isolate, error);
        std::remove(job.picture.c_str());
        std::lock_guard<std::mutex> hold(m_lock);
        if (!ok) {
            if (m_failure.empty()) m_failure = error.empty() ? "Tesseract failed on a page" : error;
            m_jobs.clear();
        } else {
            // Called under the lock, so counts arrive in order; a callback that calls Read or
            // Failure would deadlock.
            m_progress(++m_done, m_total);
        }
        m_changed.notify_all();
    }
}
