#pragma once
// The work of an OFD conversion, run on a worker thread: each source is converted by the
// engine's OFD converter into a temporary PDF in a private folder, loaded by the engine and
// written to its output by the engine's creator. The temporary files go with the folder.
#include <QList>

#include <atomic>
#include <functional>

#include "conversion/tools/OfdConversionPlan.h"

struct COfdConvertResult {
    QList<bool> converted;  // per job that was begun
    QList<int> failures;  // per job that was begun: PD_OFD_OK, or the PD_OfdResult of its failure
    bool cancelled = false;
};

class COfdConvertWork {
public:
    // refreshPages: parse and refresh every page and annotation appearance before saving (the
    // single-file mode). progress is called after each job with the number done and the count.
    static COfdConvertResult Run(const QList<COfdJob>& jobs, bool refreshPages, const std::atomic<bool>& cancel,
                                 const std::function<void(int done, int count)>& progress);

    // One job: PD_OFD_OK when the PDF was written to the output, else why not (a PD_OfdResult;
    // PD_OFD_WRITE_FAILED when the converted PDF could not be loaded or saved).
    static int ConvertOne(class IPD_OfdConverter* converter, const COfdJob& job, const QString& temporary,
                          bool refreshPages, const std::atomic<bool>& cancel);

private:
    // false when cancelled on the way.
    static bool RefreshPages(class IPD_Document* document, const std::atomic<bool>& cancel);
};
