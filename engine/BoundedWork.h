#pragma once
// Internal to the engine: one piece of work with a page (recording, rendering, text extraction)
// or one opening, held to the time and memory bounds of PDSDK_SetWorkBounds.
//
// Time: a watchdog thread sets the work's MuPDF cookie to abort when the deadline passes; MuPDF's
// interpreter and display-list player look at the cookie between operators and stop quietly.
// Memory: a MemoryBudget on the working thread (engine/CountingAllocator). Either way the work
// ends early and OverBound() says so, and the caller answers PD_OVER_BOUND rather than success.
//
// A work made on a thread that is doing bounded work already joins that work (one bound for
// the whole, one cookie).
#include <mupdf/fitz.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/CountingAllocator.h"
#include "engine/PDSDK_Bounds.h"

namespace orvend::engine {

class BoundedWork;

// The work running for one owner (a document, the viewer's workers), so that the owner can stop
// it from another thread, e.g. before it closes.
class WorkGroup {
public:
    void Add(BoundedWork* work);
    // aborted: the work ends because an abort stopped it.
    void Remove(BoundedWork* work, bool aborted = false);
    // Aborts every work in the group now (any thread).
    void AbortAll();
    // The works in the group now, and how many of those that left it had been stopped by an
    // abort: what an owner that stops its work can show for it.
    size_t Running() const;
    size_t EndedByAbort() const;

private:
    mutable std::mutex m_mutex;
    std::vector<BoundedWork*> m_works;
    size_t m_endedByAbort = 0;
};

enum class WorkKind { Page, Open, File };

class BoundedWork {
public:
    // The bounds in force now for the kind; groups (may be null) can abort the work.
    explicit BoundedWork(WorkKind kind, std::vector<std::shared_ptr<WorkGroup>> groups = {});
    ~BoundedWork();
    BoundedWork(const BoundedWork&) = delete;
    BoundedWork& operator=(const BoundedWork&) = delete;

    // For MuPDF's run calls.
    fz_cookie* Cookie();
    // The work should stop: its time is up, it was aborted (cheap; for loops of our own).
    bool Stopping() const;
    // The time or memory bound stopped the work, or may have cut it short.
    bool OverBound() const;
    bool TimedOut() const;
    bool OutOfMemory() const;
    // Stopped by Abort (a group's AbortAll).
    bool Aborted() const;
    // Stops the work at MuPDF's next look at the cookie. Any thread.
    void Abort();

    // PD_OVER_BOUND when over bound, else PD_ERROR when aborted, else ok.
    int Status(int ok) const;

    // Called by the watchdog.
    void Expire();

private:
    using Clock = std::chrono::steady_clock;
    const BoundedWork& Governing() const { return m_outer ? *m_outer : *this; }

    BoundedWork* m_outer;  // the work this one joined, or null
    fz_cookie m_cookie{};
    std::atomic<bool> m_timedOut{false};
    std::atomic<bool> m_aborted{false};
    MemoryBudget m_memory;
    uint64_t m_ticket = 0;  // the watchdog's, 0 when unbounded in time
    std::vector<std::shared_ptr<WorkGroup>> m_groups;
};

// The cookie of the bounded work running on the calling thread, or null.
fz_cookie* CurrentWorkCookie();

// The page's content (annotations left out) as a display list, recorded under the cookie. A
// stopped recording leaves a partial list, which the caller drops when the work is over bound.
fz_display_list* RecordPageContents(fz_context* ctx, fz_page* page, fz_cookie* cookie);

// Stops the watchdog thread (PDF_UnLoadSDK).
void StopWorkWatchdog();

}  // namespace orvend::engine
