#include "conversion/ParallelFileRun.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

CParallelFileRun::CParallelFileRun(IBatchSink& sink, BatchOutcome& outcome, int count)
    : m_sink(sink), m_outcome(outcome), m_percent(size_t(std::max(count, 0)), 0)
{
}

int CParallelFileRun::Width(int setting, int count)
{
    const int width = setting > 0 ? setting : QThread::idealThreadCount();
    return std::clamp(width, 1, std::max(count, 1));
}

void CParallelFileRun::Run(int width, const std::function<void(int)>& work)
{
    const int count = int(m_percent.size());
    std::atomic<int> next{0};
    const auto take = [&] {
        for (int i = next++; i < count && !IsCancelled(); i = next++)
            work(i);
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < Width(width, count); ++t)
        threads.emplace_back(take);
    take();
    for (std::thread& thread : threads)
        thread.join();
    if (IsCancelled())
        m_outcome.cancelled = true;
}

void CParallelFileRun::SetCurrent(int index, const QString& name)
{
    std::lock_guard lock(m_mutex);
    m_sink.SetCurrent(index, int(m_percent.size()), name);
}

void CParallelFileRun::SetFileProgress(int index, int percent)
{
    std::lock_guard lock(m_mutex);
    AddProgress(index, percent);
}

void CParallelFileRun::AddProgress(int index, int percent)
{
    int& own = m_percent[size_t(index)];
    const int clamped = std::clamp(percent, 0, 100);
    // A file's share never moves back, so neither does the run's.
    if (clamped <= own)
        return;
    m_percentSum += clamped - own;
    own = clamped;
    m_sink.SetProgress(int(m_percentSum / qsizetype(m_percent.size())));
}

void CParallelFileRun::Mark(int index, int state)
{
    std::lock_guard lock(m_mutex);
    CBatchMarks(m_sink, m_outcome).Mark(index, state);
    if (state != kBatchFileRunning)
        AddProgress(index, 100);
}
