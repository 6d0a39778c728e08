#include "home/FileListStore.h"

#include "services/AppSettings.h"
#include "services/SettingsIniFile.h"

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

bool CFileListStore::AddRecentFile(const QString& path, int pinned)
{
    // Read, move down and write under one lock: another process adding at the same moment
    // cannot interleave, and a failed write leaves the list as it was.
    return CAppSettings().Update([&](CSettingsIniFile& contents) {
        if (contents.FindListEntry(kRecentFiles, kFile, path) >= 0)
            return false;  // listed already: it keeps its place
        contents.InsertListEntryOnTop(kRecentFiles);
        contents.SetString(RecentSection(0), kFile, path);
        contents.SetInt(RecentSection(0), kStick, pinned);
        return true;
    });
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

bool CFileListStore::RemoveRecentFile(int index)
{
    // In one locked write, as the adds: the entries below move up and the last number goes.
    return CAppSettings().Update([&](CSettingsIniFile& contents) {
        const int count = static_cast<int>(contents.ChildSections(kRecentFiles).size());
        if (index < 0 || index >= count)
            return false;
        for (int k = index; k + 1 < count; ++k) {
            for (const QString& name : {kFile, kStick}) {
                if (const SettingsValue* value = contents.Find(RecentSection(k + 1), name))
                    contents.Set(RecentSection(k), name, *value);
                else
                    contents.RemoveValue(RecentSection(k), name);
            }
        }
        contents.RemoveTree(RecentSection(count - 1));
        return true;
    });
}
