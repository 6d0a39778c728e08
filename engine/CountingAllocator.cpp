#include "engine/CountingAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/LargeBlockReuse.h"

namespace orvend::engine {

struct MemoryBudget::State {
    uint64_t id = 0;
    size_t limit = 0;
    size_t live = 0;
    size_t peak = 0;
    int refusals = 0;
    // MuPDF answers a refused allocation by emptying its store and asking again for the same
    // size: a success of that size right after a refusal means the refusal did not stand.
    bool pending = false;
    size_t pendingSize = 0;
};

namespace {

using State = MemoryBudget::State;

// 16 bytes keep the blocks handed to MuPDF as aligned as malloc's own.
struct Header {
    size_t size;
    uint64_t tag;  // the id of the budget the block counts against, 0 for none
};
static_assert(sizeof(Header) == 16);

std::atomic<uint64_t> g_nextId{1};
constexpr size_t kZeroedBytes = 256;
thread_local State* t_current = nullptr;

bool Admit(State* state, size_t extra, size_t requested)
{
    if (state->limit == 0 || (state->live <= state->limit && extra <= state->limit - state->live))
        return true;
    if (!(state->pending && state->pendingSize == requested))
        ++state->refusals;  // a new refusal, not MuPDF asking again for the same block
    state->pending = true;
    state->pendingSize = requested;
    return false;
}

void Settle(State* state, size_t requested)
{
    state->peak = std::max(state->peak, state->live);
    if (state->pending && requested == state->pendingSize)
        --state->refusals;
    state->pending = false;
}

Header* HeaderOf(void* block)
{
    return static_cast<Header*>(block) - 1;
}

// A budget is current on one thread only, so only that thread ever changes it.
void* Malloc(void*, size_t size)
{
    if (size > SIZE_MAX - sizeof(Header))
        return nullptr;
    State* state = t_current;
    if (state && !Admit(state, size, size))
        return nullptr;
    auto* header = static_cast<Header*>(AllocateBlock(sizeof(Header) + size));
    if (!header)
        return nullptr;
    // MuPDF 1.21's pdf_mark_list_push loses its first eight entries when it grows (it does not
    // copy them to the new block), so a page look-up in a tree deeper than eight levels compares
    // against whatever the block held before: "cycle in page tree" at random. Small blocks start
    // zeroed, which no object number matches.
    if (size <= kZeroedBytes)
        std::memset(header + 1, 0, size);
    header->size = size;
    header->tag = state ? state->id : 0;
    if (state) {
        state->live += size;
        Settle(state, size);
    }
    return header + 1;
}

void Free(void*, void* block)
{
    if (!block)
        return;
    Header* header = HeaderOf(block);
    State* state = t_current;
    if (state && header->tag == state->id)
        state->live -= header->size;
    ReleaseBlock(header, sizeof(Header) + header->size);
}

void* Realloc(void* user, void* block, size_t size)
{
    if (!block)
        return Malloc(user, size);
    if (size > SIZE_MAX - sizeof(Header))
        return nullptr;
    State* state = t_current;
    Header* old = HeaderOf(block);
    const size_t oldSize = old->size;
    const bool counted = state && old->tag == state->id;
    if (state) {
        const size_t extra = counted ? (size > oldSize ? size - oldSize : 0) : size;
        if (!Admit(state, extra, size))
            return nullptr;
    }
    auto* header = static_cast<Header*>(std::realloc(old, sizeof(Header) + size));
    if (!header)
        return nullptr;
    header->size = size;
    if (state) {
        if (counted)
            state->live -= oldSize;
        state->live += size;
        header->tag = state->id;
        Settle(state, size);
    }
    return header + 1;
}

const fz_alloc_context g_allocator = {nullptr, Malloc, Realloc, Free};

}  // namespace

const fz_alloc_context* CountingAllocator()
{
    return &g_allocator;
}

MemoryBudget::MemoryBudget(size_t limitBytes) : m_state(t_current), m_outer(t_current), m_owner(false)
{
    if (m_state)
        return;
    m_state = new State;
    m_state->id = g_nextId.fetch_add(1);
    m_state->limit = limitBytes;
    m_owner = true;
    t_current = m_state;
}

MemoryBudget::~MemoryBudget()
{
    if (!m_owner)
        return;
    t_current = m_outer;
    delete m_state;
}

bool MemoryBudget::Exceeded() const
{
    return m_state->refusals > 0;
}

}  // namespace orvend::engine
