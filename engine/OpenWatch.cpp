#include "engine/OpenWatch.h"

#include <algorithm>

#include "engine/BoundedWork.h"
#include "engine/IPD_OpenProgress.h"

namespace orvend::engine {
namespace {

// A progress bar needs no more; a cancel is heard within this time while the file is read.
constexpr auto kReportInterval = std::chrono::milliseconds(50);

}  // namespace

OpenWatch::OpenWatch(IPD_OpenProgress* progress, const BoundedWork& work, int64_t fileSize)
    : m_progress(progress), m_work(work), m_fileSize(std::max<int64_t>(fileSize, 0))
{
}

bool OpenWatch::Report(int64_t position, bool force)
{
    if (m_cancelled || m_work.Stopping())
        return false;
    m_position = std::clamp<int64_t>(position, 0, m_fileSize);
    if (!m_progress)
        return true;
    const Clock::time_point now = Clock::now();
    if (!force && m_reported && now - m_lastReport < kReportInterval)
        return true;
    m_reported = true;
    m_lastReport = now;
    if (m_progress->OnOpenProgress(m_position, m_fileSize) != 0)
        m_cancelled = true;
    return !m_cancelled;
}

bool OpenWatch::ContinueReading(int64_t position, int64_t)
{
    return Report(position, !m_reported);
}

bool OpenWatch::ShouldStop()
{
    return !Report(m_position, !m_reported);
}

}  // namespace orvend::engine
