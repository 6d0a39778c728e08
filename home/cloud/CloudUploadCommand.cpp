#include "home/cloud/CloudUploadCommand.h"

#include "home/FileListStore.h"
#include "home/lists/TransferJob.h"

#include "online/AccountClient.h"
#include "uikit/ProgressPopup.h"

#include <chrono>
#include <memory>
#include <thread>

bool UploadFileToCloud(CAccountClient* account, const std::function<void(QWidget*)>& showLogin, const QString& path,
                       const QString& name, CProgressPopup* progress)
{
    if (!account)
        return false;
    if (!account->IsLoggedIn() && showLogin)
        showLogin(progress ? progress->parentWidget() : nullptr);
    if (!account->IsLoggedIn())
        return false;
    auto job = std::make_shared<CTransferJob>();
    job->path = path;
    job->name = name;
    job->account = account;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([job, finished] {
        CFileListStore store;
        QString key;
        job->result = job->RunWithToken(store, [&](const QString& token) {
            return store.UploadToCloud(job->path, job->name, token, &key, job.get());
        });
        finished->store(true);
    });
    while (!finished->load()) {
        if (progress) {
            progress->SetPos(job->progress.load());
            progress->PumpMessages(true);
            if (progress->IsCancelled())
                job->cancelled = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker.join();
    return job->result == 1;
}
