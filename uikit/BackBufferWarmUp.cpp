#include "uikit/BackBufferWarmUp.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <QWindow>

CBackBufferWarmUp::~CBackBufferWarmUp()
{
    Join();
}

void CBackBufferWarmUp::Start(QWidget* window)
{
    if (!window || m_watched || !window->isWindow())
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
    m_mapIn.Start(image->constBits(), size_t(image->sizeInBytes()));
    m_watched = handle;
    handle->installEventFilter(this);
}

void CBackBufferWarmUp::Join()
{
    m_mapIn.Join();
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
