#pragma once
// The check for a newer version of the program, which the online subsystem provides. The main
// window runs it once a week (or when the user asks) on a worker thread; it reports what it found
// and downloads the installer only when asked, and never starts anything itself.
#include <QString>

#include <atomic>
#include <functional>
#include <map>

// What the update description offers.
struct CUpdateInfo {
    QString fileUrl;  // the installer's address (never run by the program)
    QString md5;
    QString sha256;  // hex SHA-256 of the installer; the download is checked against it
    QString version;
    QString size;
    // The release notes by language id (the keys of the description's "Setup_desc": 0 holds
    // English, 6 Simplified Chinese, any other the language of that id).
    std::map<int, QString> notes;
    QString downloadPage;  // the web page from which the user downloads the new version

    // The notes a reader of language id understands best: that language's, else English, else
    // whichever the description holds.
    QString NotesFor(int languageId) const
    {
        for (const int key : {languageId, 0}) {
            const auto found = notes.find(key);
            if (found != notes.end() && !found->second.isEmpty())
                return found->second;
        }
        for (const auto& entry : notes)
            if (!entry.second.isEmpty())
                return entry.second;
        return QString();
    }
};

// How a download of the installer ended. Only Verified leaves a file behind.
enum class UpdateDownload { Verified, Cancelled, Failed, Mismatch };

class IUpdateChecker {
public:
    // Reports bytes received so far and the installer's announced size.
    using Progress = std::function<void(qint64 received, qint64 total)>;

    // True when a newer version is offered; info then describes it. Runs on a worker thread:
    // it touches nothing of the user interface and stops early when cancel becomes true.
    virtual bool CheckForUpdate(CUpdateInfo* info, const std::atomic<bool>& cancel) = 0;
    // Downloads the installer info describes into folder and checks its size and SHA-256; on
    // Verified *savedPath names the file. Runs on a worker thread like CheckForUpdate; never
    // starts what it downloaded.
    virtual UpdateDownload DownloadInstaller(const CUpdateInfo& info, const QString& folder, const Progress& progress,
                                             const std::atomic<bool>& cancel, QString* savedPath) = 0;
    virtual ~IUpdateChecker() = default;
};
