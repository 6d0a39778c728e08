#include "conversion/ParallelFileRun.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

#include "conversion/BatchPaths.h"
#include "engine/PD_OwnThreadContext.h"

CParallelFileRun::CParallelFileRun(IBatchSink& sink, BatchOutcome& outcome, int count)
    : m_sink(sink), m_outcome(outcome), m_percent(size_t(std::max(count, 0)), 0)
{
}

int CParallelFileRun::Width(int setting, int count)
{
    const int width = setting > 0 ? setting : QThread::idealThreadCount();
    return std::clamp(width, 1, std::max(count, 1));
}

std::vector<int> CParallelFileRun::LargestFirst(const QStringList& files)
{
    std::vector<qint64> sizes;
    sizes.reserve(size_t(files.size()));
    for (const QString& file : files)
        sizes.push_back(QFileInfo(file).size());
    std::vector<int> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&sizes](int a, int b) { return sizes[size_t(a)] > sizes[size_t(b)]; });
    return order;
}

void CParallelFileRun::Run(int width, const QStringList& files, const std::function<void(int)>& work)
{
    const int count = int(std::min<qsizetype>(files.size(), qsizetype(m_percent.size())));
    const int threads = Width(width, count);
    // One at a time, the order does not change when the run ends: the list's is the one to see.
    std::vector<int> order(size_t(std::max(count, 0)));
    std::iota(order.begin(), order.end(), 0);
    if (threads > 1)
        order = LargestFirst(files.mid(0, count));
    std::atomic<int> next{0};
    const auto take = [&] {
        for (int n = next++; n < count && !IsCancelled(); n = next++) {
            // Nothing the file's work made outlives it, so its context family can go with it.
            PD_OwnThreadContext own;
            work(order[size_t(n)]);
        }
    };
    std::vector<std::thread> others;
    for (int t = 1; t < threads; ++t)
        others.emplace_back(take);
    take();
    for (std::thread& thread : others)
        thread.join();
    if (IsCancelled())
        m_outcome.cancelled = true;
}

void CParallelFileRun::RunPdfs(int width, const QStringList& files, const std::function<bool(int)>& work)
{
    Run(width, files, [&](int i) {
        const QString& path = files[i];
        SetCurrent(i, QFileInfo(path).fileName());
        if (!BatchPaths::IsPdfPath(path)) {
            Mark(i, kBatchFileSkipped);
            return;
        }
        Mark(i, kBatchFileRunning);
        const bool done = work(i);
        Mark(i, done ? kBatchFileDone : IsCancelled() ? kBatchFileStopped : kBatchFileFailed);
    });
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
    if (state != kBatchFileRunning && state != kBatchFileStopped)
        AddProgress(index, 100);
}
