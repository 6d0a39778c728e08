#pragma once
// Progress and cancel of IPD_Document::Load, for a caller that opens files on a worker thread.
#include <cstdint>

// Implemented by the caller. Called on the thread that runs Load, from inside Load: at the start,
// then whenever reading the file moves on, at most about 20 times a second. Opening a sound
// file reads little; repairing a damaged one reads the whole file from start to end, which is
// where position tells how far it got.
class IPD_OpenProgress {
public:
    // position: the file offset reached (0 ... fileSize); fileSize: the file's size in bytes.
    // Non-zero stops opening: Load then returns PD_LOAD_CANCELLED and the document holds what
    // it held before (nothing for a first open, the old file for a reopen). A flag set from
    // the UI thread and read here is all a cancel button needs. Called from inside MuPDF: it must
    // not throw.
    virtual int OnOpenProgress(int64_t position, int64_t fileSize) = 0;

protected:
    virtual ~IPD_OpenProgress() = default;
};
