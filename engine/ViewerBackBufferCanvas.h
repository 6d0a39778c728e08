#pragma once
// Internal to the engine: the viewer's back buffer as a canvas. The view is composed into it for
// a host that takes the viewer's bitmap (IPD_Viewer::GetRenderedBitmap); the host paints the
// ground and the page borders into the bitmap itself.
#include "engine/IPD_ViewCanvas.h"

class IPD_DIBitmap;
class IPD_ViewerHost;

namespace orvend::engine {

class ViewerBackBufferCanvas final : public IPD_ViewCanvas {
public:
    ViewerBackBufferCanvas(IPD_DIBitmap* buffer, IPD_ViewerHost* host) : m_buffer(buffer), m_host(host) {}

    void FillGround() override;
    void FillPaper(int left, int top, int right, int bottom) override;
    void DrawPixels(const uint8_t* pixels, int width, int height, int stride, int left, int top) override;
    void DrawPageDecoration(int pageIndex) override;

private:
    IPD_DIBitmap* m_buffer;
    IPD_ViewerHost* m_host;
};

}  // namespace orvend::engine
