#pragma once
// The local workers of the batch dialog: combine, split and compress. Each runs on the batch's
// worker thread (split and compress on several threads of their own, CParallelFileRun), reads
// only its copy of the job, reports through the sink and stops between steps when the sink says
// the run is cancelled. None of them shows a window.
#include <QStringList>

#include <functional>
#include <utility>

#include "conversion/BatchJob.h"
#include "conversion/BatchSink.h"

class IPD_Document;

namespace BatchWorkers {

// Every listed PDF merged, in list order, into <output>/<first base name>_Combin.pdf (numbered
// when taken). A cancelled run writes nothing.
BatchOutcome Combine(const BatchJob& job, IBatchSink& sink);
// Every listed PDF cut into parts inside a new folder named after it, up to job.parallelFiles
// files at once; the folders are made in list order before the first file starts, and the
// outcome lists the parts in list order.
BatchOutcome Split(const BatchJob& job, IBatchSink& sink);
// Every listed PDF through the optimiser at the job's level, as <base>_Compressed.pdf (numbered
// when taken, so never the source); never more bytes than the source. Up to job.parallelFiles
// files at once; names and the outcome's list follow the list's order.
BatchOutcome Compress(const BatchJob& job, IBatchSink& sink);

// The folder for a source's results, remembered for the open button when it is the source's own.
QString ResultFolder(const BatchJob& job, const QString& path, BatchOutcome* outcome);
// The base name and extension of a listed PDF's output, given its path.
using NameOf = std::function<std::pair<QString, QString>(const QString& path)>;
// The output of every listed PDF (empty for a file that is no PDF or has no free name), chosen in
// list order before any file starts, as a run of one file at a time chooses them: in the file's
// result folder, base + extension, or base + n + extension when that is taken by a file or by an
// earlier file of the list.
QStringList FreeTargets(const BatchJob& job, BatchOutcome* outcome, const NameOf& nameOf);
// A hidden temporary file beside target, kept on disk, with the mode target is to have (that of
// the file it replaces, or a new file's under the umask); empty on failure.
QString MakeTemporary(const QString& target, const char* prefix);
// Opens a PDF with its password for a worker; null when it does not open.
IPD_Document* OpenPdf(const QString& path, const QString& password);
// Writes document to target through a temporary file beside it that takes the name only when
// whole; false (and nothing at target) on any failure. Flags are PD_CreatorFlags.
bool SaveDocument(IPD_Document* document, const QString& target, int flags, bool clearSecurity);

}  // namespace BatchWorkers
