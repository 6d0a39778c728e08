#pragma once
// Internal to the engine: the file output of a save, written beside its target and put in
// place only when complete, with progress reports and cancellation on the way.
//
// A target that is a symbolic link is followed to the file it names: the temporary file is
// made beside that file and renamed over it, so the link stays a link and the real file gets
// the new bytes, with its permissions (and, where the system allows, its owner and group).
#include <mupdf/fitz.h>

#include <cstdint>
#include <cstdio>
#include <string>

class IPD_Pause;
class IPD_SaveProgress;

namespace orvend::engine {

// The file a save of target writes: target with its symbolic links followed.
std::string SaveFileTarget(const std::string& target);
// The mode a save of target gives the file it writes: that of the file it replaces, or 0666 less
// the umask for a new one.
unsigned SaveFileMode(const std::string& target);

class SaveOutput {
public:
    // expectedSize estimates the bytes to come, for the progress positions.
    SaveOutput(std::string target, int64_t expectedSize, IPD_Pause* pause, IPD_SaveProgress* progress);
    ~SaveOutput();  // removes the temporary file unless Commit succeeded
    SaveOutput(const SaveOutput&) = delete;
    SaveOutput& operator=(const SaveOutput&) = delete;

    // Creates the temporary file in the target's folder. False when it cannot be made.
    bool Open();
    // A MuPDF output writing to the temporary file (owned by the caller, drop it after use);
    // its writes throw when the file cannot be written or the user cancels.
    fz_output* NewFzOutput(fz_context* ctx);
    // Reports completion, flushes to disk and renames over the target. False on failure or
    // when the user cancelled at the last report.
    bool Commit();

    bool Cancelled() const { return m_cancelled; }
    // The system error (errno) of the step that failed, 0 when none did, and what that step
    // was doing, e.g. "cannot write /home/a/.b.pdf.Xy12ab: No space left on device".
    int Error() const { return m_errno; }
    const std::string& ErrorMessage() const { return m_errorMessage; }
    // The file the bytes go to: the target with its symbolic links followed.
    const std::string& FinalPath() const { return m_final; }

private:
    static void Write(fz_context* ctx, void* state, const void* data, size_t size);
    static int64_t Tell(fz_context* ctx, void* state);
    static fz_stream* AsStream(fz_context* ctx, void* state);
    static void Seek(fz_context* ctx, void* state, int64_t offset, int whence);
    static void Truncate(fz_context* ctx, void* state);
    void ReportProgress(fz_context* ctx);
    bool AskCancelled(float position);
    void Fail(const std::string& doing, const std::string& path);

    std::string m_target;
    std::string m_final;  // m_target with its symbolic links followed
    int m_errno = 0;
    std::string m_errorMessage;
    std::string m_tempPath;
    FILE* m_file = nullptr;
    // Holds the temporary file's lock (PDSDK_SaveFiles.h) from its making until it is renamed or
    // removed, also after m_file is closed.
    int m_lockFd = -1;
    int64_t m_written = 0;  // the furthest byte written, for the progress
    int64_t m_expected;
    IPD_Pause* m_pause;
    IPD_SaveProgress* m_progress;
    bool m_cancelled = false;
    bool m_committed = false;
};

}  // namespace orvend::engine
