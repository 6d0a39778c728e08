/*
 * Identifies an open file by the device, inode and length that fstat reports, so a file that was
 * replaced or has grown no longer matches.
 */
#include "engine/FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

namespace orvend::engine {

bool FileIdentity::Of(int fd, FileIdentity* out)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return false;
    *out = FileIdentity{info.st_dev, info.st_ino, info.st_size};
    return true;
}

bool FileIdentity::SameAs(int fd) const
{
    FileIdentity now;
    const bool same = Of(fd, &now) && now == *this;
    if (fd >= 0)
        ::close(fd);
    return same;
}

}  // namespace orvend::engine
