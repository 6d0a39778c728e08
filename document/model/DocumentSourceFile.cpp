#include "document/model/DocumentSourceFile.h"

#include <QCryptographicHash>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

namespace {
// What the ends hash reads: a rewrite of a PDF changes its header or its trailer and
// cross-reference, which sit in these blocks, even when it keeps the size and the time.
constexpr off_t kEndBlockBytes = 4096;

// Files this process holds for editing: a second document of the same process on the same file
// (another window's template) is not "another copy of the program".
std::mutex& HeldMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::multiset<std::pair<dev_t, ino_t>>& HeldFiles()
{
    static std::multiset<std::pair<dev_t, ino_t>> files;
    return files;
}

bool ReadFully(int fd, off_t offset, char* buffer, off_t length)
{
    off_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, buffer + done, size_t(length - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}
}  // namespace

bool CDocumentSourceFile::Identity::SameBytes(const Identity& other) const
{
    return size == other.size && mtimeSeconds == other.mtimeSeconds && mtimeNanoseconds == other.mtimeNanoseconds &&
           endsHash == other.endsHash;
}

CDocumentSourceFile::~CDocumentSourceFile()
{
    Release();
}

bool CDocumentSourceFile::ReadIdentity(int fd, Identity* out)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    out->device = info.st_dev;
    out->inode = info.st_ino;
    out->size = info.st_size;
    out->mtimeSeconds = info.st_mtim.tv_sec;
    out->mtimeNanoseconds = info.st_mtim.tv_nsec;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const off_t head = std::min(info.st_size, kEndBlockBytes);
    const off_t tailStart = std::max(head, info.st_size - kEndBlockBytes);
    QByteArray buffer(int(kEndBlockBytes), '\0');
    if (!ReadFully(fd, 0, buffer.data(), head))
        return false;
    hash.addData(QByteArrayView(buffer.constData(), head));
    if (!ReadFully(fd, tailStart, buffer.data(), info.st_size - tailStart))
        return false;
    hash.addData(QByteArrayView(buffer.constData(), info.st_size - tailStart));
    out->endsHash = hash.result();
    return true;
}

bool CDocumentSourceFile::Take(const QString& path)
{
    Release();
    const QByteArray native = QFile::encodeName(path);
    m_fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    if (!ReadIdentity(m_fd, &m_identity)) {
        Release();
        return false;
    }
    const auto key = std::make_pair(m_identity.device, m_identity.inode);
    std::lock_guard<std::mutex> guard(HeldMutex());
    const bool heldHere = HeldFiles().count(key) != 0;
    m_locked = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    // A lock refused while no document of this process holds the file is another process's.
    m_openElsewhere = !m_locked && errno == EWOULDBLOCK && !heldHere;
    HeldFiles().insert(key);
    return true;
}

void CDocumentSourceFile::Unregister()
{
    std::lock_guard<std::mutex> guard(HeldMutex());
    auto& held = HeldFiles();
    if (auto at = held.find(std::make_pair(m_identity.device, m_identity.inode)); at != held.end())
        held.erase(at);
}

void CDocumentSourceFile::Release()
{
    if (m_fd < 0)
        return;
    Unregister();
    ::close(m_fd);  // also drops the lock
    m_fd = -1;
    m_locked = false;
    m_openElsewhere = false;
    m_identity = Identity();
}

CDocumentSourceFile::Change CDocumentSourceFile::Check(const QString& path) const
{
    if (m_fd < 0)
        return Change::None;
    Identity read;
    if (!ReadIdentity(m_fd, &read) || !read.SameBytes(m_identity))
        return Change::Overwritten;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Change::None;  // nothing under the name: no other version to lose
    Identity named;
    const bool known = ReadIdentity(fd, &named);
    ::close(fd);
    if (!known)
        return Change::Replaced;
    // A new file with the same bytes (a copy put back, a sync tool's rename) loses nothing.
    if (named.SameFile(m_identity) || named.SameBytes(m_identity))
        return Change::None;
    return Change::Replaced;
}
