#include "uikit/BackBufferWarmUp.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QResizeEvent>
#include <QTimer>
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
    m_bufferSize = store->size();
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
    if (watched != m_watched)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Expose:
        // The paint that follows keeps a buffer of the window's size: it need not wait for the
        // thread, which is joined right after it. Another size makes the buffer again: not before
        // the thread is done with this one.
        if (m_watched->size() == m_bufferSize)
            QTimer::singleShot(0, this, [this] { Join(); });
        else
            Join();
        break;
    case QEvent::Resize:
        // The window system confirms a size too: only another one makes the buffer again.
        if (static_cast<QResizeEvent*>(event)->size() != m_bufferSize)
            Join();
        break;
    case QEvent::PlatformSurface:
    case QEvent::Hide:
        Join();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
