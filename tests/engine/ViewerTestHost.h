#pragma once
// A viewer host for the viewer tests: serves the pages of a real engine document, records what
// the viewer asks of it, and lets the test run the render timers by hand.
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "engine/EngineRef.h"
#include "engine/IPD_Viewer.h"
#include "engine/IPD_ViewerHost.h"
#include "engine/PDSDK.h"

namespace orvend::test {

class ViewerTestHost final : public IPD_ViewerHost {
public:
    static constexpr uint32_t kBackground = 0xE6E6E6;

    explicit ViewerTestHost(IPD_Document* document) : m_document(document) {}
    ~ViewerTestHost();

    IPD_Document* GetDocument() override { return m_document; }
    IPD_Page* GetPage(int index) override;
    uint32_t GetTickCount() override;
    void FillBackground(IPD_DIBitmap* backBuffer) override { backBuffer->Clear(kBackground); }
    void DrawPageDecoration(IPD_DIBitmap*, int pageIndex) override { decorated.push_back(pageIndex); }
    void OnPageVisibilityChanged(int pageIndex, int visible) override;
    void OnDocumentEndedEarly() override { ++endedEarly; }
    void StartTimer() override;
    void StopTimer() override;
    void Invalidate(int) override { ++invalidates; }
    void InvalidateNow(int) override { ++invalidates; }
    void OnPiecesReady() override
    {
        ++piecesReady;
        if (std::this_thread::get_id() == m_testThread)
            piecesReadyOnTestThread = true;
    }

    // Steps timer 1 while it runs (pausing a millisecond between steps, as an event loop
    // would); false when it still runs after the bound that catches a hang (common/WaitFor.h).
    bool RunTimer(IPD_Viewer* viewer);
    // Pages the viewer asked for, ever.
    const std::set<int>& PagesAsked() const { return m_asked; }

    std::set<int> visible;
    std::vector<int> decorated;
    bool timerRunning = false;
    int timerStarts = 0;
    int timerStops = 0;
    int invalidates = 0;
    int endedEarly = 0;
    std::atomic<int> piecesReady{0};  // told by the render workers, on their threads
    std::atomic<bool> piecesReadyOnTestThread{false};

private:
    IPD_Document* m_document;
    std::thread::id m_testThread = std::this_thread::get_id();
    std::map<int, EngineRef<IPD_Page>> m_pages;
    std::set<int> m_asked;
};

}  // namespace orvend::test
