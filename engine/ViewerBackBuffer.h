#pragma once
// Internal to the engine: the viewer's back buffer, for a host that takes the composed view as a
// bitmap (IPD_Viewer::GetRenderedBitmap), at the window's size; and the first frame's buffer made
// ahead of the first paint, its memory mapped in off the UI thread meanwhile.
#include "engine/IPD_DIBitmap.h"
#include "engine/MemoryMapIn.h"
#include "engine/ViewerPlacement.h"

namespace orvend::engine {

class ViewerBackBuffer {
public:
    explicit ViewerBackBuffer(const ViewerPlacement& place) : m_place(place) {}
    ~ViewerBackBuffer();
    ViewerBackBuffer(const ViewerBackBuffer&) = delete;
    ViewerBackBuffer& operator=(const ViewerBackBuffer&) = delete;

    // The buffer last made or reshaped (null before the first composition).
    IPD_DIBitmap* Get() const { return m_buffer; }
    // Whether the buffer has the window's size.
    bool Fits() const;
    // A buffer of the window's size, its pixels as they happen to be (the composition writes every
    // one); false without a window or memory.
    bool Ensure();
    // Makes the first frame's buffer now, so that the first paint finds it; nothing when a buffer
    // exists.
    void MakeAhead();
    void Release();
    // Gives the buffer back now when it is much larger than the window.
    void ReleaseIfMuchLarger();

private:
    const ViewerPlacement& m_place;
    IPD_DIBitmap* m_buffer = nullptr;
    // Made ahead (MakeAhead) and mapped in meanwhile; the first Ensure takes it over.
    IPD_DIBitmap* m_ahead = nullptr;
    MemoryMapIn m_mapIn;
};

}  // namespace orvend::engine
