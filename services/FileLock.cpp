#include "services/FileLock.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
QString ErrnoText(const char* what, int error)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(error)));
}
}  // namespace

CFileLock::CFileLock(QString path) : m_path(std::move(path))
{
}

CFileLock::~CFileLock()
{
    Unlock();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CFileLock::Open()
{
    if (m_fd >= 0)
        return true;
    m_unusable = true;
    const QByteArray name = QFile::encodeName(m_path);
    // No symbolic links: in a shared folder a link could point the lock at someone's file.
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && (errno == EACCES || errno == EISDIR || errno == EROFS))
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);  // flock needs no write access
    if (fd < 0) {
        m_error = ErrnoText("cannot open the lock file", errno);
        return false;
    }
    struct stat info {};
    if (m_requireOwnFile && (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid())) {
        ::close(fd);
        m_error = QStringLiteral("the lock file belongs to another user");
        return false;
    }
    m_fd = fd;
    m_unusable = false;
    return true;
}

bool CFileLock::TryLock()
{
    if (m_locked)
        return true;
    if (!Open())
        return false;
    int result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR)
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    if (result == 0) {
        m_locked = true;
        m_error.clear();
        return true;
    }
    const int error = errno;
    m_unusable = error != EWOULDBLOCK;
    m_error = m_unusable ? ErrnoText("flock", error) : QStringLiteral("held by another process");
    return false;
}

bool CFileLock::Lock(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    auto pause = std::chrono::milliseconds(2);
    while (!TryLock()) {
        if (m_unusable || clock.elapsed() >= timeoutMs)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(10));
    }
    return true;
}

void CFileLock::Unlock()
{
    if (!m_locked)
        return;
    ::flock(m_fd, LOCK_UN);
    m_locked = false;
}
