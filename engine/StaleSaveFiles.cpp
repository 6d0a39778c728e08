#include "engine/PDSDK_SaveFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "engine/PDSDK_FileModes.h"
#include "engine/SaveOutput.h"

namespace {

// ".<name>." followed by the six letters and digits mkstemp puts in place of XXXXXX.
bool IsSaveFileOf(const std::string& entry, const std::string& name)
{
    const std::string prefix = "." + name + ".";
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i])))
            return false;
    return true;
}

// Removes the entry when it is our regular file and no process holds its lock; the lock is
// taken before the removal, so a save that holds it keeps its file.
bool RemoveIfUnheld(int folder, const char* entry)
{
    const int fd = ::openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        removed = ::unlinkat(folder, entry, 0) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

int PDSDK_RemoveStaleSaveFiles(const char* target)
{
    if (!target || !*target)
        return 0;
    const std::string final = orvend::engine::SaveFileTarget(target);
    const size_t slash = final.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : final.substr(0, slash));
    const std::string name = slash == std::string::npos ? final : final.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (dirent* entry = ::readdir(dir))
        if (IsSaveFileOf(entry->d_name, name) && RemoveIfUnheld(::dirfd(dir), entry->d_name))
            ++removed;
    ::closedir(dir);
    return removed;
}

unsigned PDSDK_SaveFileMode(const char* target)
{
    return orvend::engine::SaveFileMode(target ? target : "");
}
