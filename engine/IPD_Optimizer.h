#pragma once
// The PDF optimiser: writes a smaller copy of a PDF file.
//
//     IPD_Optimizer* optimizer = PDSDK_NewOptimizer();
//     int result = optimizer->Optimize("in.pdf", password, "out.pdf", PD_OPTIMIZE_HIGH, progress);
//     optimizer->Release();
//
// What it does (docs/engine.md, "Optimising"): images drawn at more than the level's resolution
// are scaled down and re-encoded (JPEG for photographs, Flate for line art and few colours),
// TrueType, OpenType and CFF fonts embedded whole are cut down to the glyphs the document shows
// and fonts no text shows are dropped (all levels but the low one), unused objects are dropped
// and identical streams stored once, and the objects are packed into compressed object streams.
// The copy is never larger than the input: when optimising does not help, the output holds the
// input's bytes unchanged. An encrypted input keeps its encryption.
//
// The output is written to a temporary file beside it and renamed into place, so a failed or
// cancelled run leaves no output (and an existing file of that name untouched).

enum PD_OptimizeLevel {
    PD_OPTIMIZE_LOW = 0,  // images above 300 dpi, JPEG quality 90; fonts stay whole
    PD_OPTIMIZE_MEDIUM = 1,  // above 200 dpi, quality 80
    PD_OPTIMIZE_HIGH = 2,  // above 150 dpi, quality 70
    PD_OPTIMIZE_MAXIMUM = 3,  // above 100 dpi, quality 55
};

enum PD_OptimizeResult {
    PD_OPTIMIZE_OK = 0,  // the output is the optimised copy
    PD_OPTIMIZE_KEPT = 1,  // optimising did not make it smaller: the output is a copy of the input
    PD_OPTIMIZE_CANNOT_OPEN = 2,  // missing, unreadable or not a PDF file
    PD_OPTIMIZE_PASSWORD = 3,  // the file needs a password and none or a wrong one was given
    PD_OPTIMIZE_WRITE_FAILED = 4,  // the output could not be written
    PD_OPTIMIZE_CANCELLED = 5,  // the progress callback asked to stop; nothing was written
    PD_OPTIMIZE_ENGINE = 6,  // the engine is not loaded
    PD_OPTIMIZE_OVER_BOUND = 7,  // the run went over the time or memory bound of a file
                                 // (PDSDK_SetWorkBounds); nothing was written
};

// Told the progress between images and between the writing steps, on the optimising thread, and
// again (the same percentage) every tenth of a second while a step runs long, so that an answer
// of false stops even a step inside one huge image or stream.
class IPD_OptimizeProgress {
public:
    // percent: 0..100. Returns false to cancel the run.
    virtual bool OnProgress(int percent) = 0;

protected:
    virtual ~IPD_OptimizeProgress() = default;
};

class IPD_Optimizer {
public:
    virtual void Release() = 0;
    // Optimises the PDF at sourcePath (UTF-8) into outputPath at level (PD_OptimizeLevel, clamped
    // to 0..3). password (UTF-8) opens an encrypted file; null or "" for none. progress may be
    // null. Returns a PD_OptimizeResult. outputPath may name the source itself.
    virtual int Optimize(const char* sourcePath, const char* password, const char* outputPath, int level,
                         IPD_OptimizeProgress* progress) = 0;
    // A short English account of the last failure, for logs and tests; "" after success.
    virtual const char* GetLastError() = 0;

protected:
    virtual ~IPD_Optimizer() = default;
};

// An optimiser for the calling thread; null when the engine is not loaded.
IPD_Optimizer* PDSDK_NewOptimizer();
