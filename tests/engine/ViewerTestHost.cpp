/*
 * Gives a viewer its pages and clock, and replaces the event loop: starting or stopping the timer
 * only sets a flag, which RunTimer polls to step the viewer.
 */
#include "ViewerTestHost.h"

#include "common/WaitFor.h"

namespace orvend::test {

ViewerTestHost::~ViewerTestHost() = default;

IPD_Page* ViewerTestHost::GetPage(int index)
{
    m_asked.insert(index);
    auto found = m_pages.find(index);
    if (found != m_pages.end())
        return found->second.get();
    IPD_Page* page = m_document ? m_document->GetPage(index) : nullptr;
    // A null result is kept too, so a page that failed to load is not requested from the document
    // again.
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

bool ViewerTestHost::RunTimer(IPD_Viewer* viewer)
{
    return WaitFor(
        [&] {
            // With the timer already stopped, no step is made and the wait succeeds; the flag is
            // read again below because a step can stop it.
            if (timerRunning)
                viewer->OnTimerStep();
            return !timerRunning;
        },
        "the render timer stopped");
}

}  // namespace orvend::test
