#pragma once
// The process's umask set for a test's scope (the old one back at its end), and the permission
// bits of a file, for the tests of the modes that written files get.
#include <sys/stat.h>

class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_old); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_old;
};

// The permission bits of path (symbolic links followed); 0 when it cannot be read.
inline unsigned FileModeOf(const char* path)
{
    struct stat info {};
    return ::stat(path, &info) == 0 ? unsigned(info.st_mode & 07777) : 0u;
}
