#pragma once
// Runs the files of a batch several at a time. Up to `width` threads each take the next file
// until the list is done or the run is cancelled. With more than one thread the largest files are
// taken first, so that no large file starts last and keeps the run waiting for it alone; one at
// a time, the files go in list order. The workers choose their output
// names in list order before the run starts and report in list order after it, so the order in
// which files are taken shows only in the rows' marks. Every file is worked on in an engine
// context of its own family (PD_OwnThreadContext): files on several threads do not queue on each
// other's locks. What the files report reaches the run's sink through one lock: the marks,
// counted into the outcome, and the run's percentage, the mean of the files' own.
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

#include "conversion/BatchSink.h"

class CParallelFileRun {
public:
    CParallelFileRun(IBatchSink& sink, BatchOutcome& outcome, int count);

    // How many files at once: the setting (0 or less: one per processor core), at most count.
    static int Width(int setting, int count);
    // The order in which files are taken: the largest first, files of the same size (and files
    // that cannot be read) in list order.
    static std::vector<int> LargestFirst(const QStringList& files);
    // work(i) for every file i of files not begun before the run was cancelled; returns when all
    // are done.
    void Run(int width, const QStringList& files, const std::function<void(int index)>& work);
    // Run for workers that take one PDF at a time: each file shown as current; one that is no
    // PDF marked skipped; a PDF marked running, given to work and marked done when work answers
    // true, else failed.
    void RunPdfs(int width, const QStringList& files, const std::function<bool(int index)>& work);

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
