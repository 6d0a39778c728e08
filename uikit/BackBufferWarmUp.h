#pragma once
// A new window's back buffer is made and its memory mapped while the window system maps the
// window.
//
// Qt makes a top-level window's back buffer at its first expose, just before painting into it,
// and the first paint then takes a page fault for every page of it: several milliseconds for a
// window of a million pixels, on the way to the first frame the user sees. Between show() and
// that expose the UI thread mostly waits for the window manager. Start(), called after show()
// and before that expose, makes the back buffer at the window's size then (the paint finds it
// made and keeps it)
// and has a thread of its own map its memory in; the contents are not touched, so the window's
// first paint goes ahead alongside the thread (a write meanwhile loses nothing) and the thread is
// joined once that paint is done. A buffer that is to be made again (the window's size changed
// first, or its surface goes) is not touched while the thread is on it: the thread is joined
// before that, so it never works on freed memory.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWindow>

#include "engine/MemoryMapIn.h"

class QWidget;

class CBackBufferWarmUp : public QObject {
public:
    CBackBufferWarmUp() = default;
    ~CBackBufferWarmUp() override;

    // For a window just shown: does nothing when it has no back buffer of its own yet.
    void Start(QWidget* window);
    // Waits for the mapping thread, if any; after it the buffer's memory is resident.
    void Join();
    // True from Start until the mapping thread has been joined.
    bool IsMapping() const { return m_mapIn.IsStarted(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> m_watched;
    QSize m_bufferSize;
    orvend::engine::MemoryMapIn m_mapIn;
};
