#include "ViewerTestHost.h"

#include <thread>

namespace orvend::test {

ViewerTestHost::~ViewerTestHost() = default;

IPD_Page* ViewerTestHost::GetPage(int index)
{
    m_asked.insert(index);
    auto found = m_pages.find(index);
    if (found != m_pages.end())
        return found->second.get();
    IPD_Page* page = m_document ? m_document->GetPage(index) : nullptr;
    m_pages[index].reset(page);
    return page;
}

uint32_t ViewerTestHost::GetTickCount()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ViewerTestHost::OnPageVisibilityChanged(int pageIndex, int isVisible)
{
    if (isVisible)
        visible.insert(pageIndex);
    else
        visible.erase(pageIndex);
}

void ViewerTestHost::StartTimer()
{
    timerRunning = true;
    ++timerStarts;
}

void ViewerTestHost::StopTimer()
{
    timerRunning = false;
    ++timerStops;
}

bool ViewerTestHost::RunTimer(IPD_Viewer* viewer, int limitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (timerRunning && std::chrono::steady_clock::now() < end) {
        viewer->OnTimerStep();
        if (timerRunning)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !timerRunning;
}

}  // namespace orvend::test
