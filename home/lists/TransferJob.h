#pragma once
// One cloud transfer handed to a worker thread, and the workers of a list window.
//
// The worker sees nothing of the window: it reads the job's input, runs its store operation and
// writes the job's result; the transfer reports progress and reads the cancel flag through the job
// (ITransferObserver), both atomics. The window learns the end through a call queued to the UI
// thread, and its wait dialog reads the progress on a timer. Each transfer has a job of its own.
#include "home/CloudFileRecord.h"

#include "services/TransferObserver.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// A percentage as a progress bar shows it: 0 to 100, 0 for a value that is not a number.
int ProgressPercent(double percent);

class CAccountClient;
class CFileListStore;

class CTransferJob : public ITransferObserver {
public:
    int IsCancelled() override { return cancelled.load() ? 1 : 0; }
    void OnProgress(float percent) override { progress.store(ProgressPercent(percent)); }
    // Runs a request of store with the account's access token (the job's token without an
    // account). An answer that the token has expired renews it and runs the request once more,
    // so an expired token costs a refresh, not the request. The failure stays in store.
    int RunWithToken(const CFileListStore& store, const std::function<int(const QString& token)>& request);

    std::atomic<bool> cancelled{false};
    std::atomic<int> progress{0};
    // Input. The account outlives every job (the application object owns it).
    CAccountClient* account = nullptr;
    QString path, name, id, token;
    bool newVersion = false;
    // Result, read once the end has reached the UI thread.
    int result = 0;
    std::vector<CCloudFileRecord> records;
    CCloudFailure failure;
    // Sync state of each record's local copy by id (1 cloud newer, 2 changed locally), when one differs.
    QHash<QString, int> syncStates;
};

class CTransferWorkers {
public:
    CTransferWorkers() = default;
    // Cancels what still runs and waits for it.
    ~CTransferWorkers();
    CTransferWorkers(const CTransferWorkers&) = delete;
    CTransferWorkers& operator=(const CTransferWorkers&) = delete;

    // Runs work on a thread of its own; done runs on receiver's thread afterwards (not at all when
    // the receiver is gone by then).
    void Start(const std::shared_ptr<CTransferJob>& job, std::function<void()> work, QObject* receiver,
               std::function<void()> done);
    bool IsBusy() const;

private:
    struct Worker {
        std::shared_ptr<CTransferJob> job;
        std::shared_ptr<std::atomic<bool>> finished;
        std::thread thread;
    };
    void Reap();
    std::vector<Worker> m_workers;
};
