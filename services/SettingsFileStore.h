#pragma once
// The settings file behind every CAppSettings object.
//
// The file is parsed once and kept in memory, shared by every thread and every CAppSettings of
// the process; each read costs one stat(2) of the file, which tells whether another process
// replaced it meanwhile (device, inode, size, modification and change times), and only then is
// it read and parsed again. Writers run one at a time (a mutex between threads, a flock'd lock
// file between processes), start from the current file, and replace it atomically.
//
// A file that cannot be read at all (UTF-16, binary garbage, no read permission, not a regular
// file, larger than kMaxFileBytes) is never overwritten: it is renamed to a backup beside it, a
// fresh file is started, and the backup's path waits in the fresh file until the program fetches
// it to tell the user (once).
#include <QString>

#include <functional>
#include <memory>

class CSettingsIniFile;

class CSettingsFileStore {
public:
    using Contents = std::shared_ptr<const CSettingsIniFile>;

    // The current contents of the settings file at path; empty contents when there is none.
    static Contents Read(const QString& path);

    // Applies change to the current contents and, when change reports a modification, writes
    // them. True when written or nothing changed; false when the file could not be written (the
    // reason goes to the log): the contents then stay as they were.
    static bool Modify(const QString& path, const std::function<bool(CSettingsIniFile&)>& change);

    // The path of the backup made of an unreadable settings file, once: the first call after
    // the backup returns it and forgets it, in this process and every other; "" otherwise.
    static QString TakeUnreadableFileBackup(const QString& path);

    // How many times a settings file was parsed in this process (for tests and benchmarks).
    static quint64 ParseCount();

    // A settings file larger than this is not read: it is kept aside as an unreadable one, so
    // that starting never reads gigabytes. 100,000 remembered documents, far more than anyone
    // has, take 9 MiB.
    static constexpr qint64 kMaxFileBytes = 32 << 20;

    // How long a writer waits for another process to finish its write.
    static constexpr int kLockWaitMs = 10000;
};
