#pragma once
// Internal to the engine: what opening a file looks at while it reads: the caller's progress
// and cancel hook, and the bounds of the opening.
#include <chrono>
#include <cstdint>

#include "engine/FileWindowStream.h"
#include "engine/PageTreeCount.h"

class IPD_OpenProgress;

namespace orvend::engine {

class BoundedWork;

class OpenWatch final : public FileReadWatch, public PageTreeStop {
public:
    // progress may be null.
    OpenWatch(IPD_OpenProgress* progress, const BoundedWork& work, int64_t fileSize);

    // Reports the position now and then; false once the caller cancelled or the opening went
    // over its bound (and from then on).
    bool ContinueReading(int64_t position, int64_t fileSize) override;
    // The same, for work of our own that reads nothing new (the position stays where it was).
    bool ShouldStop() override;

    bool Cancelled() const { return m_cancelled; }

private:
    using Clock = std::chrono::steady_clock;
    bool Report(int64_t position, bool force);

    IPD_OpenProgress* m_progress;
    const BoundedWork& m_work;
    int64_t m_fileSize;
    int64_t m_position = 0;
    Clock::time_point m_lastReport;
    bool m_cancelled = false;
    bool m_reported = false;
};

}  // namespace orvend::engine
