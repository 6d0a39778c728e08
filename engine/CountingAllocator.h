#pragma once
// Internal to the engine: the allocator of every MuPDF context, which counts what one piece of
// work holds and refuses to let it hold more than its bound.
//
// MuPDF allocates through one set of callbacks for all threads. Each block carries a small
// header with its size and the budget that was current on the allocating thread; a block freed
// on that thread while the same budget is current is taken off again. Blocks that outlive their
// work (a display list kept for later, items of MuPDF's store) or are freed elsewhere simply
// stop counting once the work is over.
//
// A refused allocation makes MuPDF empty its store and try once more; only a refusal that
// stands after that counts as going over the bound.
#include <mupdf/fitz.h>

#include <cstddef>
#include <cstdint>

namespace orvend::engine {

// The callbacks for fz_new_context.
const fz_alloc_context* CountingAllocator();

// Counts the MuPDF memory the calling thread takes while the budget lives. Budgets made on a
// thread that has one already join the outer one (its bound governs).
class MemoryBudget {
public:
    // limitBytes 0: count without bound.
    explicit MemoryBudget(size_t limitBytes);
    ~MemoryBudget();
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // True when an allocation was refused for the bound and MuPDF could not make room.
    bool Exceeded() const;

    struct State;

private:
    State* m_state;  // the governing budget's state (the outer one when nested)
    State* m_outer;  // what was current before, restored at the end
    bool m_owner;  // this budget made m_state
};

}  // namespace orvend::engine
