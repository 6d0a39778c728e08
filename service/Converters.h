#pragma once
// The conversions this service does itself, each run in a child process of its own (see
// TaskRunner) so that a hostile file costs at most that process's time and memory.
#include <string>

namespace Converters {

// Whether the operation key is one this service converts with what is installed; the result's
// extension when it is, else why not in refusal.
bool Supports(const std::string& operateType, std::string* resultExtension = nullptr, std::string* refusal = nullptr);
// Runs in the child: converts input (its extension given apart, the stored name has none) into
// output. options: the task's options (OCR languages). isolate: outside converters run without
// network. slots: outside converter runs at once (OCR reads that many pages in parallel).
// Progress lines "current total" go to standard output. Returns the exit status: 0 done;
// otherwise a message was written to standard error.
int Run(const std::string& operateType, const std::string& input, const std::string& extension,
        const std::string& output, const std::string& options, bool isolate, int slots);

} // namespace Converters
