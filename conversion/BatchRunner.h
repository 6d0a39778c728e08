#pragma once
// Runs one batch worker on a thread of its own. The worker's reports reach the window thread as
// queued signals; the cancel flag is the only thing both threads share.
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

#include "conversion/BatchSink.h"

class QThread;

class CBatchRunner : public QObject, public IBatchSink {
    Q_OBJECT
public:
    using Work = std::function<BatchOutcome(IBatchSink&)>;

    explicit CBatchRunner(QObject* parent = nullptr);
    ~CBatchRunner() override;

    // Starts work on a new thread; false while a run is under way.
    bool Start(Work work);
    bool IsRunning() const;
    void Cancel() { m_cancelled = true; }
    // Waits for the running worker while the window thread goes on handling events.
    void WaitWhileDispatching();
    const BatchOutcome& Outcome() const { return m_outcome; }

    // IBatchSink, called on the worker thread.
    void SetCurrent(int index, int count, const QString& name) override;
    void SetProgress(int percent) override;
    void SetFileResult(int index, int state) override;
    void SetFileReason(int index, const QString& reason) override;
    bool IsCancelled() const override { return m_cancelled; }

Q_SIGNALS:
    void currentChanged(int index, int count, const QString& name);
    void progressChanged(int percent);
    void fileResult(int index, int state);
    void fileReason(int index, const QString& reason);
    // On the window thread, once the worker has returned.
    void finished();

private:
    void OnThreadFinished();

    QThread* m_thread = nullptr;
    std::atomic<bool> m_cancelled{false};
    BatchOutcome m_outcome;
};
