#include "online/SessionFile.h"

#include <QFile>

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A session file is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxSessionBytes = 64 * 1024;

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

bool ReadSessionFileBytes(const QString& name, QByteArray* bytes)
{
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxSessionBytes;
    QByteArray read;
    char buffer[4096];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        ok = n > 0 && read.size() + n <= kMaxSessionBytes;
        if (ok)
            read.append(buffer, n);
    }
    ::close(fd);
    if (ok)
        *bytes = read;
    return ok;
}

bool WriteSessionFileBytes(const QString& name, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(name);
    QByteArray temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // made 0600
    if (fd < 0)
        return false;
    const bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) == 0 && written && ::rename(temporary.constData(), path.constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

