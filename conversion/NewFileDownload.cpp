#include "conversion/NewFileDownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "services/NewFileMode.h"
#include "services/TransferObserver.h"

bool DownloadToNewFile(const QString& url, const QString& header, const QString& target, ITransferObserver* observer,
                       HttpRedirects redirects)
{
    if (target.isEmpty() || QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return false;
    QTemporaryFile temp(QDir(QFileInfo(target).absolutePath()).filePath(QStringLiteral(".orvconvert-XXXXXX")));
    if (!temp.open())
        return false;
    temp.close();
    if (HttpDownloadToFile(url, temp.fileName(), header, observer, redirects) != 1 || (observer && observer->IsCancelled()))
        return false;
    // QFile::rename does not replace an existing file.
    if (!GiveNewFileMode(temp.fileName(), target) || !QFile::rename(temp.fileName(), target))
        return false;
    temp.setAutoRemove(false);
    return true;
}
