#pragma once
// orvend-bench --stamp KIND OUT FILE and --unstamp KIND OUT FILE: stamps a page-design element of
// KIND (watermark, background, header or bates) on every page of FILE as the view's add command
// does (page by page: Apply, UpdateContent), or removes every element of that kind, and saves to
// OUT. The settings are fixed: watermark "ORVEND DRAFT" at 45 degrees and 30 % opacity;
// background a light colour; header "Page <<n>> of <<m>>"; bates prefix "ORV" and six digits.
// Prints
//   path  kind  pages  stamped  stamp-ms  save-ms  save-status  peak-MiB
// and answers 0 when the file was read, every page stamped (or unstamped) and saved.
#include <string>

int StampFile(const std::string& path, const std::string& kind, const std::string& out, bool remove);
