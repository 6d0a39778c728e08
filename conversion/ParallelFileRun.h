#pragma once
// Runs the files of a batch several at a time. Up to `width` threads each take the next file of
// the list, in list order, until the list is done or the run is cancelled; every thread has its
// own engine context. What the files report reaches the run's sink through one lock: the marks,
// counted into the outcome, and the run's percentage, the mean of the files' own.
#include <QString>

#include <functional>
#include <mutex>
#include <vector>

#include "conversion/BatchSink.h"

class CParallelFileRun {
public:
    CParallelFileRun(IBatchSink& sink, BatchOutcome& outcome, int count);

    // How many files at once: the setting (0 or less: one per processor core), at most count.
    static int Width(int setting, int count);
    // work(i) for every file i not begun before the run was cancelled; returns when all are done.
    void Run(int width, const std::function<void(int index)>& work);

    // For work, from any thread.
    void SetCurrent(int index, const QString& name);
    void SetFileProgress(int index, int percent);
    void Mark(int index, int state);
    bool IsCancelled() const { return m_sink.IsCancelled(); }

private:
    // Under the lock.
    void AddProgress(int index, int percent);

    IBatchSink& m_sink;
    BatchOutcome& m_outcome;
    std::mutex m_mutex;
    std::vector<int> m_percent;
    long long m_percentSum = 0;
};
