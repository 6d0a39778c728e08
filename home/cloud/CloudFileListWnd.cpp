#include "home/cloud/CloudFileListWnd.h"

#include "home/StartPageServices.h"
#include "home/cloud/CloudDownload.h"
#include "home/cloud/OpenCloudFileDlg.h"

#include "online/AccountClient.h"
#include "services/InterfaceLocale.h"
#include "services/LangService.h"
#include "uikit/LoadingWnd.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace {

constexpr unsigned kListUnreadable = 67100;
constexpr unsigned kServiceRefused = 67101;
constexpr unsigned kSignInExpired = 67102;
constexpr unsigned kServiceUnreachable = 64800;
constexpr int kUnknownToken = 401;

// Why the list could not be read, in the user's words.
QString FailureText(const CCloudFailure& failure)
{
    if (!failure.answered)
        return LangText(kServiceUnreachable);
    // Expired with the refresh refused as well, or a token the service no longer knows (401).
    if (failure.TokenExpired() || failure.code == kUnknownToken)
        return LangText(kSignInExpired);
    const QString reason = failure.message.isEmpty() ? QString::number(failure.code) : failure.message;
    return LangText(kServiceRefused).arg(reason);
}

}  // namespace

CCloudFileListWnd::CCloudFileListWnd(CStartPageServices* services, CThumbnailCache* thumbnails, QWidget* parent)
    : CFileListWnd(services, thumbnails, parent)
{
    Options options;
    options.titleId = 34265;
    options.emptyTextId = 34271;
    options.emptyHintId = 34272;
    options.clearButton = false;
    options.pruneButton = false;
    options.modeButtons = false;
    options.refreshButton = true;
    options.emptyClickOpens = false;
    Configure(options);
    m_login = new QPushButton(LangText(34360), HeaderRow());
    m_login->setObjectName(QStringLiteral("CloudLoginButton"));
    static_cast<QHBoxLayout*>(HeaderRow()->layout())->insertWidget(1, m_login);
    connect(m_login, &QPushButton::clicked, this, [this] {
        if (EnsureSignedIn())
            Refresh();
    });
}

void CCloudFileListWnd::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_services->account && m_services->account->IsLoggedIn())
        Refresh();
    else
        ShowSignedOut();
}

void CCloudFileListWnd::ShowSignedOut()
{
    m_store.SetCloudRecords({});
    m_syncStates.clear();
    View()->SetEmptyTexts(LangText(34271), LangText(34272));
    View()->SetItems({});
    m_login->show();
}

void CCloudFileListWnd::ShowSpinner(bool shown)
{
    delete m_spinner;
    m_spinner = nullptr;
    if (!shown)
        return;
    m_spinner = CLoadingWnd::ShowCentred(CLoadingWnd::kLoadingMode, this, rect(), 60);
}

void CCloudFileListWnd::Refresh()
{
    if (m_loading || !m_services->account || !m_services->account->IsLoggedIn())
        return;
    m_loading = true;
    m_login->hide();
    ShowSpinner(true);
    auto job = NewTransferJob();
    StartTransfer(
        job,
        [](CTransferJob& running) {
            CFileListStore store;
            // An empty list is a list too: only the failure says that it could not be read.
            running.RunWithToken(store, [&](const QString& token) {
                store.LoadCloudFiles(token);
                return store.LastCloudFailure().failed ? 0 : 1;
            });
            running.failure = store.LastCloudFailure();
            running.records = store.CloudRecords();
            running.result = 1;
            // The comparisons read whole files: here, not on the UI thread.
            for (const CCloudFileRecord& record : running.records) {
                const QString copy = store.GetCloudCopyPath(record.id);
                if (!copy.isEmpty() && QFileInfo(copy).isFile())
                    if (const int state = SyncState(copy, record))
                        running.syncStates.insert(record.id, state);
            }
        },
        [this](CTransferJob& ended) {
            m_loading = false;
            ShowSpinner(false);
            m_store.SetCloudRecords(std::move(ended.records));
            m_syncStates = ended.syncStates;
            if (ended.failure.failed)
                View()->SetEmptyTexts(LangText(kListUnreadable), FailureText(ended.failure));
            else
                View()->SetEmptyTexts(LangText(34441), LangText(34442));
            BuildItems();
            Q_EMIT TransferEnded();
        },
        false);
}

int CCloudFileListWnd::SyncState(const QString& path, const CCloudFileRecord& record)
{
    const QString md5 = FileMd5Text(path);
    if (md5.isEmpty() || md5 == record.md5)
        return 0;
    const QDateTime cloud = ParseCloudTime(record.updateTime);
    const qint64 difference = cloud.isValid() ? cloud.secsTo(QFileInfo(path).lastModified()) : 1;
    return difference > 0 ? 2 : difference < 0 ? 1 : 0;
}

void CCloudFileListWnd::BuildItems()
{
    std::vector<CFileItem> items;
    const auto starred = m_store.ReadStarFiles();
    for (const CCloudFileRecord& record : m_store.CloudRecords()) {
        if (record.name.isEmpty())
            continue;
        CFileItem item;
        item.name = record.name;
        item.fileId = record.id;
        const QDateTime updated = ParseCloudTime(record.updateTime);
        item.dateText = updated.isValid() ? LocaleListDate(updated.date()) : record.updateTime;
        item.sizeText = record.size;
        item.starred = std::any_of(starred.begin(), starred.end(), [&](const auto& s) { return s.id == record.id; });
        item.cloudState = m_syncStates.value(record.id, 0);
        items.push_back(std::move(item));
    }
    View()->SetItems(std::move(items));
}

const CCloudFileRecord* CCloudFileListWnd::RecordOf(int index) const
{
    const CFileItem* item = const_cast<CCloudFileListWnd*>(this)->ItemAt(index);
    if (!item)
        return nullptr;
    for (const CCloudFileRecord& record : m_store.CloudRecords())
        if (record.id == item->fileId)
            return &record;
    return nullptr;
}

QString CCloudFileListWnd::LocalCopy(const QString& id) const
{
    const QString path = m_store.GetCloudCopyPath(id);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

void CCloudFileListWnd::FillMenu(QMenu& menu, int index)
{
    const CFileItem* item = ItemAt(index);
    const bool local = !LocalCopy(item->fileId).isEmpty();
    AddMenuCommand(menu, homecmd::kOpen, 32989);
    AddMenuCommand(menu, item->starred ? homecmd::kUnstar : homecmd::kStar, item->starred ? 32991 : 32990);
    menu.addSeparator();
    AddMenuCommand(menu, homecmd::kDownload, 34440);
    AddMenuCommand(menu, homecmd::kUpdateToCloud, 65815);
    AddMenuCommand(menu, homecmd::kUpdateFromCloud, 65816);
    AddMenuCommand(menu, homecmd::kOpenFolder, 32994);
    menu.addSeparator();
    AddMenuCommand(menu, homecmd::kRemoveCloud, 12809);
    for (QAction* action : menu.actions()) {
        const unsigned command = action->data().toUInt();
        if (!local && (command == homecmd::kUpdateToCloud || command == homecmd::kUpdateFromCloud ||
                       command == homecmd::kOpenFolder))
            action->setEnabled(false);
    }
}

void CCloudFileListWnd::RunCommand(unsigned command, int index)
{
    const CFileItem* item = ItemAt(index);
    if (command == homecmd::kRefresh) {
        Refresh();
        return;
    }
    if (!item || item->fileId.isEmpty()) {
        CFileListWnd::RunCommand(command, index);
        return;
    }
    switch (command) {
    case homecmd::kOpen: ActivateItem(index); break;
    case homecmd::kDownload: {
        const QString target = m_services->chooseSaveFile
                                   ? m_services->chooseSaveFile(this, SafeCloudFileName(item->name))
                                   : QString();
        if (!target.isEmpty())
            Download(index, target, true);
        break;
    }
    case homecmd::kUpdateToCloud: UploadNewVersion(index); break;
    case homecmd::kUpdateFromCloud: ReplaceLocalCopy(index, false); break;
    case homecmd::kOpenFolder: {
        const QString local = LocalCopy(item->fileId);
        if (!local.isEmpty() && m_services->revealInFolder)
            m_services->revealInFolder(local);
        break;
    }
    case homecmd::kRemoveCloud: Remove(index); break;
    default: CFileListWnd::RunCommand(command, index); break;
    }
}

void CCloudFileListWnd::ActivateItem(int index)
{
    const CFileItem* item = ItemAt(index);
    if (!item || item->fileId.isEmpty())
        return;
    const QString local = LocalCopy(item->fileId);
    if (local.isEmpty()) {
        const QString target = CloudDownloadTarget(m_services, item->name, this);
        if (!target.isEmpty())
            Download(index, target, false);
        return;
    }
    const int state = m_syncStates.value(item->fileId, 0);
    if (state == 0) {
        m_services->openFile(local);
        return;
    }
    COpenCloudFileDlg prompt(state == 1, this);
    switch (prompt.exec()) {
    case COpenCloudFileDlg::kUpdate:
        if (state == 1)
            ReplaceLocalCopy(index, true);
        else
            UploadNewVersion(index);
        break;
    case COpenCloudFileDlg::kOpenLocal: m_services->openFile(local); break;
    case COpenCloudFileDlg::kOpenCloud: {
        // The cloud version beside the local copy: the local changes stay untouched.
        const QString target = UnusedFileName(QFileInfo(local).absolutePath(), QFileInfo(local).fileName());
        auto job = NewTransferJob();
        job->path = target;
        job->id = item->fileId;
        StartTransfer(job, RunCloudDownload, [this](CTransferJob& ended) {
            if (ReportCloudDownload(ended, this))
                m_services->openFile(ended.path);
            Q_EMIT TransferEnded();
        });
        break;
    }
    default: break;
    }
}

void CCloudFileListWnd::Download(int index, const QString& target, bool reveal)
{
    const CFileItem* item = ItemAt(index);
    auto job = NewTransferJob();
    job->path = target;
    job->name = item->name;
    job->id = item->fileId;
    StartTransfer(job, RunCloudDownload, [this, reveal](CTransferJob& ended) {
        if (ReportCloudDownload(ended, this)) {
            m_syncStates.remove(ended.id);
            BuildItems();
            if (reveal && m_services->revealInFolder)
                m_services->revealInFolder(ended.path);
            else if (!reveal)
                m_services->openFile(ended.path);
        }
        Q_EMIT TransferEnded();
    });
}

void CCloudFileListWnd::UploadNewVersion(int index)
{
    const CFileItem* item = ItemAt(index);
    const QString local = LocalCopy(item->fileId);
    if (local.isEmpty())
        return;
    auto job = NewTransferJob();
    job->path = local;
    job->name = item->name;
    job->id = item->fileId;
    job->records = m_store.CloudRecords();
    StartTransfer(
        job,
        [](CTransferJob& running) {
            CFileListStore store;
            store.SetCloudRecords(running.records);
            running.result = running.RunWithToken(store, [&](const QString& token) {
                return store.UpdateCloudFile(running.path, running.name, running.id, token, &running);
            });
            running.records = store.CloudRecords();
        },
        [this](CTransferJob& ended) {
            if (ended.result) {
                Refresh();  // the service's own update time and digest
            } else {
                if (!ended.cancelled)
                    Message(LangText(65809));
                Q_EMIT TransferEnded();
            }
        });
}

void CCloudFileListWnd::ReplaceLocalCopy(int index, bool asked)
{
    const CFileItem* item = ItemAt(index);
    const CCloudFileRecord* record = RecordOf(index);
    const QString local = LocalCopy(item->fileId);
    if (local.isEmpty() || !record)
        return;
    // A local copy with changes of its own is replaced only when the user said so.
    const QString md5 = FileMd5Text(local);
    const bool changedLocally = !md5.isEmpty() && md5 != record->md5 && SyncState(local, *record) != 1;
    if (!asked && changedLocally && !Confirm(LangText(65813).arg(QFileInfo(local).fileName())))
        return;
    Download(index, local, true);
}

void CCloudFileListWnd::Remove(int index)
{
    const CFileItem* item = ItemAt(index);
    if (!Confirm(LangText(65812).arg(item->name)))
        return;
    auto job = NewTransferJob();
    job->id = item->fileId;
    StartTransfer(
        job,
        [](CTransferJob& running) {
            CFileListStore store;
            running.result = running.RunWithToken(store, [&](const QString& token) {
                return store.RemoveCloudFile(running.id, token);
            });
        },
        [this](CTransferJob& ended) {
            if (ended.result) {
                std::vector<CCloudFileRecord> records = m_store.CloudRecords();
                std::erase_if(records, [&](const CCloudFileRecord& r) { return r.id == ended.id; });
                m_store.SetCloudRecords(std::move(records));
                const QString copy = m_store.GetCloudCopyPath(ended.id);
                if (!copy.isEmpty())
                    m_store.RemoveRecentFileByPath(copy);  // the local file and its record stay
                BuildItems();
            } else {
                Message(LangText(65810));
            }
            Q_EMIT TransferEnded();
        });
}

void CCloudFileListWnd::OnUpload()
{
    if (!EnsureSignedIn() || !m_services->chooseUploadFile)
        return;
    const QString path = m_services->chooseUploadFile(this);
    if (path.isEmpty())
        return;
    StartUpload(path, [this](CTransferJob& ended) {
        if (ended.result && !ended.records.empty()) {
            std::vector<CCloudFileRecord> records = m_store.CloudRecords();
            records.insert(records.begin(), ended.records.front());
            m_store.SetCloudRecords(std::move(records));
            m_login->hide();
            BuildItems();
        }
        Q_EMIT TransferEnded();
    });
}
