#pragma once
// How a batch worker reports to its dialog: it never touches a window, it only tells this sink,
// which posts to the window thread. The cancel flag is read between steps.
#include <QString>
#include <QStringList>

// Per-file marks of the file list. A file that Cancel stopped while it was under way keeps its
// running mark (kBatchFileStopped only counts it): it neither failed nor was left out.
enum BatchFileState {
    kBatchFileDone = 0, kBatchFileRunning = 1, kBatchFileFailed = 2, kBatchFileSkipped = 3, kBatchFileStopped = 4
};

class IBatchSink {
public:
    // The file being processed: its index in the list, the list's length and the name shown.
    virtual void SetCurrent(int index, int count, const QString& name) = 0;
    // The whole run's percentage.
    virtual void SetProgress(int percent) = 0;
    virtual void SetFileResult(int index, int state) = 0;
    // Why the file is about to be marked failed, in the user's language; a sink that shows no
    // reasons lets it pass.
    virtual void SetFileReason(int index, const QString& reason)
    {
        (void)index;
        (void)reason;
    }
    virtual bool IsCancelled() const = 0;
    virtual ~IBatchSink() = default;
};

// What one run did: its own counts (a second run counts afresh), the files it wrote and the
// result the open button shows.
struct BatchOutcome {
    int done = 0;
    int failed = 0;
    int skipped = 0;
    int stopped = 0;  // under way when Cancel stopped them
    bool cancelled = false;
    QString resultPath;  // a file, or the output folder
    QStringList written;
    QStringList folders;  // source folders written to with the same-folder choice
};

// Marks files through the sink and counts the marks of this run.
class CBatchMarks {
public:
    CBatchMarks(IBatchSink& sink, BatchOutcome& outcome) : m_sink(sink), m_outcome(outcome) {}
    void Mark(int index, int state);
    // Marks the file failed, saying why.
    void Fail(int index, const QString& reason);

private:
    IBatchSink& m_sink;
    BatchOutcome& m_outcome;
};
