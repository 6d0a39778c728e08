#include "home/cloud/CloudDownload.h"

#include "home/FileListStore.h"
#include "home/StartPageServices.h"
#include "home/lists/FileNameRules.h"
#include "home/lists/TransferJob.h"

#include "services/LangService.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

QString UnusedFileName(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QString base = BaseNameOf(name), extension = ExtensionOf(name);
    for (int n = 2;; ++n) {
        const QString candidate = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString CloudDownloadTarget(CStartPageServices* services, const QString& name, QWidget* parent)
{
    const QString documents = services->documentsFolder ? services->documentsFolder() : QDir::homePath();
    const QString folder = QDir(documents).filePath(QStringLiteral("OrvendPDF Cloud"));
    if (!QDir().mkpath(folder)) {
        QMessageBox::warning(parent, LangText(62137), LangText(65823).arg(folder));
        return QString();
    }
    return UnusedFileName(folder, SafeCloudFileName(name));
}

void RunCloudDownload(CTransferJob& job)
{
    CFileListStore store;
    job.result = job.RunWithToken(store, [&](const QString& token) {
        return store.DownloadCloudFile(job.path, job.id, token, &job);
    });
}

bool ReportCloudDownload(const CTransferJob& job, QWidget* parent)
{
    if (job.result)
        return true;
    QMessageBox::information(parent, LangText(62137), LangText(job.cancelled ? 65808 : 65807));
    return false;
}
