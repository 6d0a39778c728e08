#pragma once
// The conversion queue: tasks wait in the records (a restart takes them up again) and a fixed
// number of workers runs each in a child process bounded in time and address space.
#include "service/ServiceContext.h"
#include "service/StorageApi.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <thread>
#include <vector>

class TaskRunner {
public:
    enum Status { Waiting = 0, Running = 1, Done = 2, Failed = 3 };

    TaskRunner(ServiceContext& context, StorageApi& storage, std::string program)
        : m_ctx(context), m_storage(storage), m_program(std::move(program)) {}
    ~TaskRunner();
    void Start();
    void Stop();
    // Wakes a worker for a task just queued.
    void Notify();
    // Progress of a running task: pages done and pages in all (0, 0 when unknown).
    std::pair<int, int> Progress(const std::string& taskId);

private:
    void Work();
    struct Task {
        std::string id, type, ext, key, options;
        int64_t owner = 0;
    };
    bool Claim(Task& task);
    // Runs the child; 0 on success, else the message in text.
    bool Convert(const Task& task, const std::string& input, const std::string& output, std::string& text);

    ServiceContext& m_ctx;
    StorageApi& m_storage;
    std::string m_program;
    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_pending = false;
    std::map<std::string, std::pair<int, int>> m_progress;
};
