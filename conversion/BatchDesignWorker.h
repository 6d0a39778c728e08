#pragma once
// The page-design batch: the background, watermark, header and footer or Bates number that a
// page-design dialog set up, added to, updated on or removed from every listed PDF. The worker
// never touches the dialog's design object nor an open document: the settings come in a private
// document of their own (MakeDesignHolder, made on the window thread), and each file is loaded
// anew from disk, changed, written and released. Up to job.parallelFiles files are worked on at
// once (CParallelFileRun); the settings' document is read by one of them at a time.
#include <memory>

#include "conversion/BatchJob.h"
#include "conversion/BatchSink.h"

class IPD_Document;
class IPD_PageDesign;

namespace BatchWorkers {

using DesignHolder = std::shared_ptr<IPD_Document>;

// The element kind of a page-design mode of the batch dialog (4 background … 7 Bates), or -1.
int DesignKindOfMode(int mode);
// A private empty document whose page-design object holds a copy of design's settings of kind
// (the defaults when design is null); null when the engine cannot make one. Call on the thread
// of design's document.
DesignHolder MakeDesignHolder(IPD_PageDesign* design, int kind);
// Every listed PDF with the job's design action applied on the pages of the element's range,
// written under its own name into the output folder (a free name there) or, with the same-folder
// choice, in place of the source once the source is closed. A file the element cannot be stamped
// on, or whose result cannot be written, is marked failed and left as it was. The names are
// chosen in list order before the first file starts and the outcome lists them in list order.
BatchOutcome ApplyDesign(const BatchJob& job, const DesignHolder& holder, IBatchSink& sink);

}  // namespace BatchWorkers
