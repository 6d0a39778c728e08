/*
 * Runs each cloud transfer on its own thread and keeps that thread until it can be joined. Start
 * joins the workers that have ended, launches the new one and lets it queue the done call to the
 * receiver. Requests made through RunWithToken tell the account whether a failure came from an
 * expired token.
 */
#include "home/lists/TransferJob.h"

#include "home/FileListStore.h"

#include "online/AccountClient.h"

#include <QMetaObject>

#include <cmath>

int ProgressPercent(double percent)
{
    if (!std::isfinite(percent) || percent <= 0)
        return 0;
    // The cast cuts off the fraction, so 99.9 shows as 99 and 100 appears only for a full 100 or
    // more.
    return percent >= 100 ? 100 : static_cast<int>(percent);
}

int CTransferJob::RunWithToken(const CFileListStore& store, const std::function<int(const QString& token)>& request)
{
    if (!account)
        return request(token);
    return account->RunWithToken([&](const QString& current, bool* expired) {
        // Only a request that returned 0 without being cancelled can count as expired, so a
        // cancelled transfer is not repeated with a new token.
        const int result = request(current);
        *expired = !result && !cancelled.load() && store.LastCloudFailure().TokenExpired();
        return result;
    });
}

CTransferWorkers::~CTransferWorkers()
{
    // All jobs are flagged before the first join, so they wind down together and not one after the
    // other.
    for (Worker& worker : m_workers)
        worker.job->cancelled = true;
    for (Worker& worker : m_workers)
        if (worker.thread.joinable())
            worker.thread.join();
}

void CTransferWorkers::Start(const std::shared_ptr<CTransferJob>& job, std::function<void()> work, QObject* receiver,
                             std::function<void()> done)
{
    Reap();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), receiver, done = std::move(done), finished] {
        work();
        // The flag is set before done is queued, so IsBusy no longer counts this worker when done
        // runs.
        finished->store(true);
        QMetaObject::invokeMethod(receiver, done, Qt::QueuedConnection);
    });
    m_workers.push_back({job, finished, std::move(thread)});
}

bool CTransferWorkers::IsBusy() const
{
    for (const Worker& worker : m_workers)
        if (!worker.finished->load())
            return true;
    return false;
}

void CTransferWorkers::Reap()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->finished->load()) {
            // A finished thread is still joinable, and destroying it unjoined would end the
            // program.
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}
