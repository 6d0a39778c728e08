/*
 * Serves a file to MuPDF through one window of bytes held in memory. MuPDF reads between rp and wp
 * and calls NextBytes when they meet, which refills the window at stm->pos; Seek either moves rp
 * inside the window or empties the buffer so that the next read refills. The stream owns its
 * descriptor, and Drop closes it.
 */
#include "engine/FileWindowStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvend::engine {
namespace {

struct FileWindow {
    int fd = -1;
    int64_t start = 0;  // file offset of window[0]
    size_t length = 0;  // valid bytes in window
    int64_t size = 0;  // the file's size when opened
    FileReadWatch* watch = nullptr;
    unsigned char window[kFileWindowBytes];
};

// Called when the bytes before wp are used up: the window continues at stm->pos, the offset
// of wp in the file.
int NextBytes(fz_context* ctx, fz_stream* stm, size_t)
{
    auto* file = static_cast<FileWindow*>(stm->state);
    if (file->watch && !file->watch->ContinueReading(stm->pos, file->size))
        fz_throw(ctx, FZ_ERROR_GENERIC, "reading stopped");
    ssize_t count;
    do {
        // pread takes its own offset, so duplicated descriptors, which share one file position, do
        // not disturb each other.
        count = ::pread(file->fd, file->window, kFileWindowBytes, stm->pos);
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "read error: %s", std::strerror(errno));
    file->start = stm->pos;
    file->length = static_cast<size_t>(count);
    stm->rp = file->window;
    stm->wp = file->window + count;
    stm->pos += count;
    if (count == 0)
        return EOF;
    return *stm->rp++;
}

// MuPDF turns relative seeks into absolute ones before calling this.
void Seek(fz_context* ctx, fz_stream* stm, int64_t offset, int whence)
{
    auto* file = static_cast<FileWindow*>(stm->state);
    int64_t target = offset;
    // The size is asked for again here, so an end-relative seek follows a file that has grown
    // since opening.
    if (whence == SEEK_END) {
        struct stat info {};
        if (::fstat(file->fd, &info) != 0)
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", std::strerror(errno));
        target = info.st_size + offset;
    }
    if (target < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek before the start of the file");
    // With start 32768 and length 32768, a seek to 40000 sets rp to window + 7232 and pos to
    // 65536, the offset of wp.
    if (file->length > 0 && target >= file->start && target < file->start + static_cast<int64_t>(file->length)) {
        // Inside the window: no read at all.
        stm->rp = file->window + (target - file->start);
        stm->wp = file->window + file->length;
        stm->pos = file->start + static_cast<int64_t>(file->length);
        return;
    }
    // The empty buffer forces a refill at target. start and length stay, because the window's
    // bytes remain valid for a seek back before that refill.
    stm->rp = stm->wp = file->window;
    stm->pos = target;
}

void Drop(fz_context* ctx, void* state)
{
    auto* file = static_cast<FileWindow*>(state);
    if (file->fd >= 0)
        ::close(file->fd);
    fz_free(ctx, file);
}

}  // namespace

fz_stream* OpenFileWindowStream(fz_context* ctx, const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot open %s: %s", path, std::strerror(errno));
    return OpenFileWindowStream(ctx, fd);
}

int DuplicateFileWindowDescriptor(fz_stream* stream)
{
    // The callback's address identifies our streams; only then is state a FileWindow that may be
    // cast.
    if (!stream || stream->next != NextBytes)
        return -1;
    return ::fcntl(static_cast<FileWindow*>(stream->state)->fd, F_DUPFD_CLOEXEC, 0);
}

fz_stream* OpenFileWindowStream(fz_context* ctx, int fd)
{
    FileWindow* file = nullptr;
    fz_var(file);
    fz_try(ctx)
    {
        file = static_cast<FileWindow*>(fz_malloc(ctx, sizeof(FileWindow)));
    }
    fz_catch(ctx)
    {
        ::close(fd);
        fz_rethrow(ctx);
    }
    // fz_malloc runs no constructor, so the member defaults of FileWindow do not apply: each field
    // except the window's bytes must be set here.
    file->fd = fd;
    file->start = 0;
    file->length = 0;
    struct stat info {};
    file->size = ::fstat(fd, &info) == 0 ? info.st_size : 0;
    file->watch = nullptr;
    // fz_new_stream drops the state itself when it fails.
    fz_stream* stm = fz_new_stream(ctx, file, NextBytes, Drop);
    stm->seek = Seek;
    return stm;
}

void SetFileReadWatch(fz_stream* stream, FileReadWatch* watch)
{
    if (stream && stream->next == NextBytes)
        static_cast<FileWindow*>(stream->state)->watch = watch;
}

}  // namespace orvend::engine
