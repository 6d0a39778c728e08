#pragma once
// The window side of an engine viewer in the benchmarks: it serves the document's pages, lets the
// pages that leave the view go as the page view does, and lets the benchmark run the timers, as
// the page view's event loop would.
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/EngineRef.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_ViewerHost.h"

class BenchViewerHost final : public IPD_ViewerHost {
public:
    explicit BenchViewerHost(IPD_Document* document) : m_document(document) {}
    IPD_Document* GetDocument() override { return m_document; }
    IPD_Page* GetPage(int index) override
    {
        if (index >= static_cast<int>(m_pages.size()))
            m_pages.resize(index + 1);
        if (!m_pages[index])
            m_pages[index].reset(m_document->GetPage(index));
        return m_pages[index].get();
    }
    void OnPageVisibilityChanged(int page, int visible) override
    {
        if (!visible && page < static_cast<int>(m_pages.size()))
            m_pages[page].reset();
    }
    uint32_t GetTickCount() override
    {
        using namespace std::chrono;
        return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void FillBackground(IPD_DIBitmap* buffer) override { buffer->Clear(0xE6E6E6); }
    void DrawPageDecoration(IPD_DIBitmap*, int) override {}
    void StartTimer() override { running = true; }
    void StopTimer() override { running = false; }
    void Invalidate(int) override {}
    void InvalidateNow(int) override {}

    // Whether the viewer wants its timer stepped.
    bool running = false;

private:
    IPD_Document* m_document;
    std::vector<EngineRef<IPD_Page>> m_pages;
};
