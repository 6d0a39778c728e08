#pragma once
// Internal to the engine: the stream a document reads its file through.
//
// MuPDF's own file stream seeks and refills a 4 KiB buffer for every object it loads, which is
// three system calls per object: walking the page tree of a 2,000-page book made 6,000 of them.
// This stream keeps a window of the file and serves seeks that land inside it from memory, and
// fills the window with one positioned read, so objects stored near each other cost one read.
#include <mupdf/fitz.h>

namespace orvend::engine {

// How much of the file one read takes in.
constexpr size_t kFileWindowBytes = 32 * 1024;

// Opens path for reading; throws through MuPDF's error mechanism when it cannot be opened.
fz_stream* OpenFileWindowStream(fz_context* ctx, const char* path);
// A stream over an open file descriptor, which it takes over (closed with the stream, also when
// this throws).
fz_stream* OpenFileWindowStream(fz_context* ctx, int fd);

// A new descriptor of the file that a stream made here reads (the same file, even if its name
// now belongs to another), for a second reader on another thread; -1 when the stream is not one
// of these (a document reading from memory) or the descriptor cannot be duplicated. Needs no
// MuPDF context: the stream is only looked at.
int DuplicateFileWindowDescriptor(fz_stream* stream);

// Asked before every read of the file while it is set on a stream (opening uses it for
// progress, cancel and its bounds).
class FileReadWatch {
public:
    // position: the file offset about to be read; fileSize: the file's size when it was opened.
    // False stops reading: the read throws.
    virtual bool ContinueReading(int64_t position, int64_t fileSize) = 0;

protected:
    ~FileReadWatch() = default;
};

// Sets (or with null clears) the watch of a stream made by OpenFileWindowStream; other streams
// are left alone. The watch must outlive its time on the stream.
void SetFileReadWatch(fz_stream* stream, FileReadWatch* watch);

}  // namespace orvend::engine
