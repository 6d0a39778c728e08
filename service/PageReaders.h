#pragma once
// Reads the rendered pages of an OCR task with Tesseract, up to a number of pages at once. The
// pages are rendered one after another by the caller (the engine is used from one thread) while
// the pages rendered before are read; the caller waits when every slot is busy and one more page
// waits, so at most twice the slots' pictures lie on disk at a time.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PageReaders {
public:
    // progress(done, total) is called as each page is read.
    PageReaders(int slots, int total, std::function<void(int, int)> progress);
    ~PageReaders();
    PageReaders(const PageReaders&) = delete;
    PageReaders& operator=(const PageReaders&) = delete;

    // Queues one page's Tesseract run (argv, in folder); picture is removed once it is read.
    void Read(std::vector<std::string> argv, std::string folder, bool isolate, std::string picture);
    // Waits until every queued page is read.
    void Finish();
    // The first failure's message; empty while none failed. After a failure no further page runs.
    std::string Failure();

private:
    struct Job {
        std::vector<std::string> argv;
        std::string folder;
        bool isolate = false;
        std::string picture;
    };
    void Work();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    std::vector<std::thread> m_threads;
    std::function<void(int, int)> m_progress;
    const int m_slots;
    const int m_total;
    int m_done = 0;
    bool m_closing = false;
    std::string m_failure;
};
