#include "home/FileListStore.h"

#include "app/services/AppSettings.h"

namespace {
const QString kRecentFiles = QStringLiteral("RecentFiles");
const QString kFile = QStringLiteral("File");
const QString kStick = QStringLiteral("Stick");
}  // namespace

QString CFileListStore::RecentSection(int index)
{
    return kRecentFiles + QLatin1Char('\\') + QString::number(index + 1);
}

int CFileListStore::GetRecentFileCount() const
{
    return CAppSettings().GetSubKeyCount(kRecentFiles);
}

void CFileListStore::GetRecentFile(int index, QString* path, int* pinned) const
{
    CAppSettings settings;
    const QString section = RecentSection(index);
    if (path)
        *path = settings.GetString(section, kFile);
    if (pinned)
        *pinned = settings.GetInt(section, kStick, 1);
}

bool CFileListStore::IsRecentFile(const QString& path) const
{
    const int count = GetRecentFileCount();
    for (int index = 0; index < count; ++index) {
        QString listed;
        GetRecentFile(index, &listed, nullptr);
        if (listed == path)
            return true;
    }
    return false;
}

void CFileListStore::AddRecentFile(const QString& path, int pinned)
{
    if (IsRecentFile(path))
        return;
    const int count = GetRecentFileCount();
    WriteRecentFile(count, path, pinned);
    MoveRecentFileToTop(count);
}

void CFileListStore::WriteRecentFile(int index, const QString& path, int pinned)
{
    CAppSettings settings;
    const QString section = RecentSection(index);
    settings.WriteString(section, kFile, path);
    settings.WriteInt(section, kStick, pinned);
}

void CFileListStore::MoveRecentFileToTop(int index)
{
    for (int k = index; k >= 1; --k)
        SwapRecentFiles(k);
}

void CFileListStore::SwapRecentFiles(int index)
{
    if (index < 1)
        return;
    QString upperPath, lowerPath;
    int upperPinned = 0, lowerPinned = 0;
    GetRecentFile(index - 1, &upperPath, &upperPinned);
    GetRecentFile(index, &lowerPath, &lowerPinned);
    WriteRecentFile(index - 1, lowerPath, lowerPinned);
    WriteRecentFile(index, upperPath, upperPinned);
}

void CFileListStore::RemoveRecentFile(int index)
{
    const int count = GetRecentFileCount();
    if (index < 0 || index >= count)
        return;
    for (int k = index; k + 1 < count; ++k) {
        QString path;
        int pinned = 0;
        GetRecentFile(k + 1, &path, &pinned);
        WriteRecentFile(k, path, pinned);
    }
    CAppSettings().DeleteSection(RecentSection(count - 1));
}
