#pragma once
// Internal to the engine: the optimiser. MuPDF opens the file, the image pass re-encodes the
// large images, MuPDF saves it without unused objects and with duplicate streams merged, and
// qpdf writes the final file with compressed object streams (which MuPDF cannot write),
// re-deflating every Flate stream at level 9 and putting back the input's encryption.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>

#include "engine/IPD_Optimizer.h"

namespace orvend::engine::optimize {

class OptimizerImpl final : public IPD_Optimizer {
public:
    void Release() override { delete this; }
    int Optimize(const char* sourcePath, const char* password, const char* outputPath, int level,
                 IPD_OptimizeProgress* progress) override;
    const char* GetLastError() override { return m_lastError.c_str(); }

private:
    struct Run;
    int OptimizeFile(Run& run);
    int OpenSource(Run& run);
    // Tells the caller the progress; false once the run is to stop (cancelled, over its bound).
    bool Report(Run& run, int percent);
    // Report again with the same percentage when the last was a while ago: a step that runs
    // long inside MuPDF or qpdf asks so whether to go on.
    bool Poll(Run& run);

    std::string m_lastError;
};

}  // namespace orvend::engine::optimize
