#pragma once
// Internal to the engine: the locks MuPDF asks for, one set per context family.
//
// MuPDF takes its allocation lock (FZ_LOCK_ALLOC) for every allocation and release and for
// every reference it keeps or drops of a font or an object: about ten thousand times a page of
// text (a font reference for every character). Held for a few instructions, it is a spin lock
// released by a plain store; a std::mutex costs two atomic operations and two calls for each,
// a fifth of the time of extracting a book's text on one thread (mutool, single-threaded, takes
// no lock). A waiter spins a little, then yields the processor, so a holder that was preempted
// is not spun against for long. The other locks (FreeType, the glyph cache) can be held for a
// glyph's rendering and stay mutexes.
#include <mupdf/fitz.h>

#include <atomic>
#include <mutex>

namespace orvend::engine {

class FzLocks {
public:
    void Lock(int lock)
    {
        if (lock == FZ_LOCK_ALLOC)
            LockAlloc();
        else
            m_mutexes[lock].lock();
    }
    void Unlock(int lock)
    {
        if (lock == FZ_LOCK_ALLOC)
            m_alloc.store(false, std::memory_order_release);
        else
            m_mutexes[lock].unlock();
    }

private:
    void LockAlloc()
    {
        while (m_alloc.exchange(true, std::memory_order_acquire))
            WaitWhileHeld();
    }
    void WaitWhileHeld();

    std::atomic<bool> m_alloc{false};
    std::mutex m_mutexes[FZ_LOCK_MAX];
};

}  // namespace orvend::engine
