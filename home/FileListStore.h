#pragma once
// The start page's file lists, kept in the settings store, and the user's cloud documents as the
// web service last listed them.
//
// Settings: every list is a section whose entries are the numbered sub-sections "1", "2", ...
// ("1" on top, no gaps):
//   RecentFiles\<n>  File (path), Stick (pinned flag; 1 when missing)
//   StarFile\<n>     File (path, or a cloud document's name), FID, modDate, size (absent when empty)
//   CloudFile\<n>    File (path of a local copy of a cloud document), FID (its id)
//   ClassicMgr\<category>      Desc (never written here)
//   ClassicMgr\<category>\<n>  File
// Every change reads the list, changes it and writes it back in one locked write of the settings
// (CAppSettings::Update): another window or program changing the same list at the same moment
// loses nothing, and a failed write leaves the list as it was.
//
// A category name is the user's own text; it is stored as one section name with "%", "\", "/",
// "[", "]", control characters and blanks percent-encoded, so that no name reaches another section
// or breaks the file. The settings compare section names ignoring case, so two names that differ
// only in case are one category here.
//
// The cloud operations (FileListStoreCloud.cpp) talk to the web service; they block the calling
// thread and are run on worker threads by the lists. The record array belongs to one thread at a
// time.
#include "home/CloudFileRecord.h"

#include <QString>
#include <QStringList>

#include <vector>

class ITransferObserver;
namespace Json {
class Value;
}

class CFileListStore {
public:
    // The recent list keeps at most this many entries; adding to a full list drops the lowest
    // entry that is not pinned.
    static constexpr int kMaxRecentFiles = 200;

    // ---- recent files
    struct RecentEntry {
        QString path;
        int pinned = 0;  // 1 only for an entry pinned in so many words (a missing flag pins nothing here)
    };
    struct StarEntry {
        QString path, id, modDate, size;
    };
    // Whole lists in one read (the list windows fill from these).
    std::vector<RecentEntry> ReadRecentFiles() const;
    std::vector<StarEntry> ReadStarFiles() const;
    // (path, id) of every local copy of a cloud document.
    std::vector<std::pair<QString, QString>> ReadCloudCopies() const;
    QStringList ReadClassicFiles(const QString& group) const;

    int GetRecentFileCount() const;
    // Entry index (from 0): its path and its pinned flag (1 when the flag is missing).
    void GetRecentFile(int index, QString* path, int* pinned) const;
    bool IsRecentFile(const QString& path) const;
    // Unless the path is listed already (it then keeps its place), writes it as a new entry: a
    // pinned one on top, another one below the pinned entries. False when nothing was written.
    bool AddRecentFile(const QString& path, int pinned);
    void WriteRecentFile(int index, const QString& path, int pinned);
    // The first entry of oldPath gets newPath and the pinned flag (its own for −1).
    bool UpdateRecentFile(const QString& oldPath, const QString& newPath, int pinned);
    // Takes entry index out of the list; the entries below move up. False for an index outside.
    bool RemoveRecentFile(int index);
    bool RemoveRecentFileByPath(const QString& path);
    void MoveRecentFileToTop(int index);
    // Exchanges entries index − 1 and index; nothing for an index below 1.
    void SwapRecentFiles(int index);
    // Pinning carries the entry to the top with Stick 1; unpinning writes Stick 0 and moves it
    // below the pinned ones.
    bool SetRecentFilePinned(const QString& path, bool pinned);
    bool ClearRecentFiles();
    // Removes the entries whose files are gone; the number removed.
    int PruneMissingRecentFiles();

    // ---- starred files
    int GetStarFileCount() const;
    void GetStarFile(int index, QString* path, QString* id, QString* modDate, QString* size) const;
    bool IsStarFile(const QString& path) const;
    bool IsStarFileId(const QString& id) const;
    // On top; empty values are not stored. No duplicate check (callers test first).
    bool AddStarFile(const QString& path, const QString& id, const QString& modDate, const QString& size);
    void WriteStarFile(int index, const QString& path, const QString& id, const QString& modDate, const QString& size);
    // The first entry that matches (by id when both have one, else by path) gets newPath and id.
    bool UpdateStarFile(const QString& oldPath, const QString& newPath, const QString& id);
    bool RemoveStarFileByPath(const QString& path);
    bool RemoveStarFileById(const QString& id);
    void MoveStarFileToTop(int index);
    void SwapStarFiles(int index);
    bool ClearStarFiles();

    // ---- local copies of cloud documents
    int GetCloudCopyCount() const;
    void GetCloudCopy(int index, QString* path, QString* id) const;
    // Rewrites the entry of id in place, or appends one.
    bool AddCloudCopy(const QString& path, const QString& id);
    void WriteCloudCopy(int index, const QString& path, const QString& id);
    QString GetCloudCopyPath(const QString& id) const;
    bool HasCloudCopy(const QString& id) const;
    bool IsCloudCopyPath(const QString& path) const;

    // ---- categories
    int GetClassicGroupCount() const;
    QString GetClassicGroupName(int index) const;
    QString GetClassicGroupDesc(const QString& group) const;
    // Ignoring case (see above).
    bool ClassicGroupExists(const QString& name) const;
    // False for an empty name or one made only of blanks.
    bool CreateClassicGroup(const QString& name);
    bool DeleteClassicGroup(const QString& group);
    int GetClassicFileCount(const QString& group) const;
    QString GetClassicFile(const QString& group, int index) const;
    bool IsClassicFile(const QString& group, const QString& path) const;
    // At the end; a path that the category lists already is not added again (false).
    bool AddClassicFile(const QString& group, const QString& path);
    bool RemoveClassicFile(const QString& group, const QString& path);
    // The section name that stores a category, and back.
    static QString EncodeGroupName(const QString& name);
    static QString DecodeGroupName(const QString& section);

    // ---- cloud document records (filled by the cloud operations)
    int GetCloudFileCount() const { return static_cast<int>(m_records.size()); }
    QString GetCloudFileKey(int index) const;
    QString GetCloudFileName(int index) const;
    QString GetCloudFileMd5(int index) const;
    QString GetCloudFileTime(int index) const;
    QString GetCloudFileId(int index) const;
    QString GetCloudFileSize(int index) const;
    const std::vector<CCloudFileRecord>& CloudRecords() const { return m_records; }
    void SetCloudRecords(std::vector<CCloudFileRecord> records) { m_records = std::move(records); }

    // Cloud operations: 1 on success, 0 on failure (FileListStoreCloud.cpp). The token is the
    // signed-in account's access token.
    int LoadCloudFiles(const QString& token);
    int DownloadCloudFile(const QString& localPath, const QString& id, const QString& token, ITransferObserver* callback);
    int RemoveCloudFile(const QString& id, const QString& token);
    int RequestUploadForm(const QString& fileName, const QString& token, QString* host, QStringList* names,
                          QStringList* values);
    int UploadToCloud(const QString& localPath, const QString& name, const QString& token, QString* objectKey,
                      ITransferObserver* callback);
    int UpdateCloudFile(const QString& localPath, const QString& name, const QString& id, const QString& token,
                        ITransferObserver* callback);
    // Why the last cloud operation failed (as it was after a success: nothing answered).
    const CCloudFailure& LastCloudFailure() const { return m_failure; }

private:
    // The upload form and the content posted to the storage: uploaded gets the name (the file's
    // own when name is empty), object key, MD5 and size text.
    int Upload(const QString& localPath, const QString& name, const QString& token, CCloudFileRecord* uploaded,
               ITransferObserver* callback);

    // A service reply of a cloud request: true when it is JSON and successful, else the failure
    // is kept with what the reply says.
    bool Accept(int transfer, const QByteArray& text, Json::Value* reply);
    // POST of a JSON body to a path of the service's API, its reply taken by Accept.
    bool PostJson(const QString& path, const QString& token, const Json::Value& body, Json::Value* reply);

    std::vector<CCloudFileRecord> m_records;
    CCloudFailure m_failure;
};
