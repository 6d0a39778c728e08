#include "engine/ViewerBackBufferCanvas.h"

#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_ViewerHost.h"

#include <cstddef>
#include <cstring>

namespace orvend::engine {
namespace {

// A row of drawn pieces (R, G, B) as the bitmap's B, G, R, A bytes, opaque.
void CopyRgbRowAsBgra(const uint8_t* from, uint8_t* to, int width)
{
    for (int x = 0; x < width; ++x, from += 3, to += 4) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = 0xFF;
    }
}

}  // namespace

void ViewerBackBufferCanvas::FillGround()
{
    m_host->FillBackground(m_buffer);
}

void ViewerBackBufferCanvas::FillPaper(int left, int top, int right, int bottom)
{
    const size_t stride = m_buffer->GetStride();
    for (int y = top; y < bottom; ++y)
        std::memset(m_buffer->GetBuffer() + y * stride + size_t(left) * 4, 0xFF, size_t(right - left) * 4);
}

void ViewerBackBufferCanvas::DrawPixels(const uint8_t* pixels, int width, int height, int stride, int left, int top)
{
    const size_t destStride = m_buffer->GetStride();
    for (int y = 0; y < height; ++y)
        CopyRgbRowAsBgra(pixels + size_t(y) * stride, m_buffer->GetBuffer() + (top + y) * destStride + size_t(left) * 4,
                         width);
}

void ViewerBackBufferCanvas::DrawPageDecoration(int pageIndex)
{
    m_host->DrawPageDecoration(m_buffer, pageIndex);
}

}  // namespace orvend::engine
