#include "engine/ViewerBackBuffer.h"

#include <utility>

#include "engine/DIBitmapImpl.h"

namespace orvend::engine {

ViewerBackBuffer::~ViewerBackBuffer()
{
    Release();
}

bool ViewerBackBuffer::Fits() const
{
    return m_buffer && m_buffer->GetWidth() == m_place.clientWidth && m_buffer->GetHeight() == m_place.clientHeight;
}

bool ViewerBackBuffer::Ensure()
{
    if (m_place.clientWidth <= 0 || m_place.clientHeight <= 0)
        return false;
    if (Fits())
        return true;
    // One made ahead (only ever while there is no back buffer) is taken over at its size: its pages
    // may still be being mapped in, which writing can overlap.
    if (m_ahead) {
        if (m_ahead->GetWidth() == m_place.clientWidth && m_ahead->GetHeight() == m_place.clientHeight) {
            m_buffer = std::exchange(m_ahead, nullptr);
            return true;
        }
        Release();
    }
    m_mapIn.Join();  // Reshape may give back the memory of one taken over
    // Compose writes every pixel: the buffer is neither cleared when made nor when reshaped.
    if (m_buffer && DIBitmapImpl::From(m_buffer)->Reshape(m_place.clientWidth, m_place.clientHeight))
        return true;
    Release();
    m_buffer = DIBitmapImpl::CreateForOverwrite(PD_BITMAP_RGB32, m_place.clientWidth, m_place.clientHeight);
    return m_buffer != nullptr;
}

void ViewerBackBuffer::MakeAhead()
{
    // Made now, the first paint would find it; its memory is mapped in meanwhile, off the UI thread.
    if (m_buffer || m_ahead || m_place.clientWidth <= 0 || m_place.clientHeight <= 0)
        return;
    m_ahead = DIBitmapImpl::CreateForOverwrite(PD_BITMAP_RGB32, m_place.clientWidth, m_place.clientHeight);
    if (m_ahead)
        m_mapIn.Start(m_ahead->GetBuffer(), size_t(m_ahead->GetStride()) * m_ahead->GetHeight());
}

void ViewerBackBuffer::Release()
{
    m_mapIn.Join();
    for (IPD_DIBitmap** buffer : {&m_buffer, &m_ahead}) {
        if (*buffer)
            (*buffer)->Release();
        *buffer = nullptr;
    }
}

void ViewerBackBuffer::ReleaseIfMuchLarger()
{
    // The buffer takes a new size at the next composition, in its own memory when that fits
    // (DIBitmapImpl::Reshape); a buffer much larger than the window is given back now.
    if (m_buffer && !Fits() &&
        size_t(m_place.clientWidth) * m_place.clientHeight * 4 * 2 < DIBitmapImpl::From(m_buffer)->CapacityBytes())
        Release();
}

}  // namespace orvend::engine
