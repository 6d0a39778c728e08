#include "engine/SaveOutput.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/IPD_Pause.h"
#include "engine/IPD_SaveProgress.h"
#include "engine/PDSDK_SaveFiles.h"

namespace orvend::engine {
namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links from path to the name of the file itself (which need not exist yet:
// a link to a file not yet made leads to where it is to be made). Relative link texts count
// from the link's own folder. Gives up after as many links as the system itself follows.
std::string FollowLinks(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::vector<char> text(PATH_MAX + 1);
        const ssize_t length = ::readlink(path.c_str(), text.data(), text.size() - 1);
        if (length <= 0)
            return path;
        const std::string target(text.data(), static_cast<size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return path;
}

// The process's umask. Read from /proc where the system shows it: setting the mask to read it back
// would, for that moment, give files that other threads create a mode of 0666 or 0777.
mode_t CurrentUmask()
{
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask & 0777);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// New files get the usual mode (0666 less the umask); a replaced file keeps its own.
mode_t ModeForTarget(const std::string& target)
{
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0)
        return info.st_mode & 07777;
    return 0666 & ~CurrentUmask();
}

// A replaced file keeps its owner and group where the system lets us (it does for the owner's
// own group, or for the super-user); otherwise the new file is the saving user's.
void KeepOwner(int fd, const std::string& target)
{
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0)
        return;
    if (::fchown(fd, info.st_uid, info.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), info.st_gid);
}

}  // namespace

std::string SaveFileTarget(const std::string& target)
{
    return FollowLinks(target);
}

unsigned SaveFileMode(const std::string& target)
{
    return ModeForTarget(FollowLinks(target));
}

SaveOutput::SaveOutput(std::string target, int64_t expectedSize, IPD_Pause* pause, IPD_SaveProgress* progress)
    : m_target(std::move(target)),
      m_final(FollowLinks(m_target)),
      m_expected(std::max<int64_t>(expectedSize, 1)),
      m_pause(pause),
      m_progress(progress)
{
}

SaveOutput::~SaveOutput()
{
    if (m_file)
        std::fclose(m_file);
    if (!m_committed && !m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void SaveOutput::Fail(const std::string& doing, const std::string& path)
{
    // The first failure is the cause; what fails after it (closing, removing) follows from it.
    if (m_errno != 0)
        return;
    m_errno = errno != 0 ? errno : EIO;
    m_errorMessage = doing + " " + path + ": " + std::strerror(m_errno);
}

bool SaveOutput::Open()
{
    // A hidden name in the folder of the file itself, so that the final rename is atomic.
    const std::string folder = FolderOf(m_final);
    std::string pattern = folder + "/." + NameOf(m_final) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        Fail("cannot create a file in", folder);
        return false;
    }
    m_tempPath = name.data();
    // Held while the file is ours to write: the clean-up of files left behind by dead saves,
    // here and in other processes, leaves it alone.
    m_lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_lockFd >= 0)
        (void)::flock(m_lockFd, LOCK_EX | LOCK_NB);
    PDSDK_RemoveStaleSaveFiles(m_final.c_str());
    // Owner first: a change of owner may clear mode bits that fchmod then sets.
    KeepOwner(fd, m_final);
    ::fchmod(fd, ModeForTarget(m_final));
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        Fail("cannot write", m_tempPath);
        ::close(fd);
        return false;
    }
    if (m_progress)
        m_progress->SetRange(0, 100);
    return true;
}

fz_output* SaveOutput::NewFzOutput(fz_context* ctx)
{
    fz_output* out = fz_new_output(ctx, 64 * 1024, this, Write, nullptr, nullptr);
    out->tell = Tell;
    out->as_stream = AsStream;
    out->seek = Seek;
    out->truncate = Truncate;
    return out;
}

bool SaveOutput::AskCancelled(float position)
{
    if (!m_progress)
        return false;
    if (m_progress->SetPosition(position) || m_progress->IsCancelled())
        m_cancelled = true;
    return m_cancelled;
}

void SaveOutput::ReportProgress(fz_context* ctx)
{
    if (!m_progress || (m_pause && !m_pause->NeedToPauseNow()))
        return;
    // The size is an estimate: stay below 100 until the file is complete.
    const float position = std::min(99.0f, 100.0f * static_cast<float>(m_written) / static_cast<float>(m_expected));
    if (AskCancelled(position))
        fz_throw(ctx, FZ_ERROR_GENERIC, "save cancelled");
}

void SaveOutput::Write(fz_context* ctx, void* state, const void* data, size_t size)
{
    auto* self = static_cast<SaveOutput*>(state);
    errno = 0;
    if (std::fwrite(data, 1, size, self->m_file) != size) {
        self->Fail("cannot write", self->m_tempPath);
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write the output file");
    }
    self->m_written = std::max<int64_t>(self->m_written, ::ftello(self->m_file));
    self->ReportProgress(ctx);
}

int64_t SaveOutput::Tell(fz_context* ctx, void* state)
{
    const int64_t position = ::ftello(static_cast<SaveOutput*>(state)->m_file);
    if (position < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot tell in the output file");
    return position;
}

void SaveOutput::Seek(fz_context* ctx, void* state, int64_t offset, int whence)
{
    if (::fseeko(static_cast<SaveOutput*>(state)->m_file, offset, whence) != 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek in the output file");
}

// Cuts the file at the current position.
void SaveOutput::Truncate(fz_context* ctx, void* state)
{
    auto* self = static_cast<SaveOutput*>(state);
    FILE* file = self->m_file;
    const off_t position = ::ftello(file);
    if (position < 0 || std::fflush(file) != 0 || ::ftruncate(::fileno(file), position) != 0) {
        self->Fail("cannot write", self->m_tempPath);
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot truncate the output file");
    }
}

// An incremental save reads back the bytes written so far (the original file's end).
fz_stream* SaveOutput::AsStream(fz_context* ctx, void* state)
{
    auto* self = static_cast<SaveOutput*>(state);
    if (std::fflush(self->m_file) != 0) {
        self->Fail("cannot write", self->m_tempPath);
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write the output file");
    }
    return fz_open_file(ctx, self->m_tempPath.c_str());
}

bool SaveOutput::Commit()
{
    if (!m_file || AskCancelled(100.0f))
        return false;
    // Buffered bytes meet a full disk only here, and some file systems report it only at close.
    const bool flushed = std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
    if (!flushed)
        Fail("cannot write", m_tempPath);
    const bool closed = std::fclose(m_file) == 0;
    if (!closed)
        Fail("cannot write", m_tempPath);
    m_file = nullptr;
    if (!flushed || !closed)
        return false;
    if (std::rename(m_tempPath.c_str(), m_final.c_str()) != 0) {
        Fail("cannot replace", m_final);
        return false;
    }
    m_committed = true;
    return true;
}

}  // namespace orvend::engine
