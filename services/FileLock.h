#pragma once
// An exclusive lock between processes on a lock file, held through flock(2).
//
// The kernel drops the lock when its holder's process ends, however it ends, so a lock can
// never be left stale: a lock file that a crashed or killed copy left behind, or one with
// garbage in it, is simply taken. The file itself stays in place (removing it would let two
// processes lock two different files of the same name).
#include <QString>

class CFileLock {
public:
    explicit CFileLock(QString path);
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // Takes the lock if nobody holds it. False when another process holds it, or when the lock
    // file cannot be opened (ErrorString says which; OpenFailed tells the two apart).
    bool TryLock();
    // Waits up to timeoutMs for the lock.
    bool Lock(int timeoutMs);
    void Unlock();

    // A lock file that does not belong to this user is refused (in a shared folder such as /tmp
    // another user could otherwise hold it and lock this user out).
    void SetRequireOwnFile(bool require) { m_requireOwnFile = require; }
    // True when the last attempt failed for another reason than a holder: the file could not
    // be opened, or its file system does not lock.
    bool Unusable() const { return m_unusable; }
    QString ErrorString() const { return m_error; }
    QString Path() const { return m_path; }

private:
    bool Open();

    QString m_path;
    int m_fd = -1;
    bool m_locked = false;
    bool m_requireOwnFile = false;
    bool m_unusable = false;
    QString m_error;
};
