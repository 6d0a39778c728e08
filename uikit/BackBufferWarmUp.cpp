#include "uikit/BackBufferWarmUp.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <QWindow>

namespace {
// Faults every page of [data, data + size) in, writable, as a write would, without writing:
// whoever paints into the buffer meanwhile loses nothing.
void MapIn(const void* data, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = uintptr_t(data) & ~(page - 1);
    // A kernel without MADV_POPULATE_WRITE (before Linux 5.14) refuses it: the paint faults then.
    (void)madvise(reinterpret_cast<void*>(begin), uintptr_t(data) + size - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}
}  // namespace

CBackBufferWarmUp::~CBackBufferWarmUp()
{
    Join();
}

void CBackBufferWarmUp::Start(QWidget* window)
{
    if (!window || m_thread.joinable() || !window->isWindow())
        return;
    QBackingStore* store = window->backingStore();
    QWindow* handle = window->windowHandle();
    if (!store || !handle || handle->isExposed())
        return;
    if (store->size() != window->size())
        store->resize(window->size());
    // The raster back buffers (X11's shared memory, the offscreen one) are images; others map
    // their memory in their own way.
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    if (!image || image->isNull())
        return;
    const uchar* bits = image->constBits();
    const size_t size = size_t(image->sizeInBytes());
    try {
        m_thread = std::thread([bits, size] { MapIn(bits, size); });
    } catch (const std::system_error&) {
        return;  // no thread: the first paint faults the pages in itself
    }
    m_watched = handle;
    handle->installEventFilter(this);
}

void CBackBufferWarmUp::Join()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = nullptr;
}

bool CBackBufferWarmUp::eventFilter(QObject* watched, QEvent* event)
{
    // Before Qt paints (or resizes the buffer, had the window manager changed the window's size).
    if (watched == m_watched && event->type() == QEvent::Expose)
        Join();
    return QObject::eventFilter(watched, event);
}
