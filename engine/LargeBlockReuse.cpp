/*
 * Holds a few large malloc blocks in a fixed array so that later requests of similar size can take
 * them over. AllocateBlock and ReleaseBlock try the array for sizes from kMmapThreshold up and
 * otherwise fall back to malloc and free. One mutex guards the array and the age counter.
 */
#include "engine/LargeBlockReuse.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/AllocatorTuning.h"

namespace orvend::engine {
namespace {

struct KeptBlock {
    void* block = nullptr;
    size_t bytes = 0;
    uint64_t age = 0;  // when it was kept
};

std::mutex g_keptMutex;
std::array<KeptBlock, kKeptBlocks> g_kept;
uint64_t g_age = 0;

}  // namespace

void* TakeKeptBlock(size_t bytes)
{
    std::lock_guard lock(g_keptMutex);
    for (KeptBlock& kept : g_kept) {
        // A request for 5 MB accepts a kept block of 5 to 10 MB; one of 12 MB stays, since half of
        // it exceeds 5.
        if (kept.block && kept.bytes >= bytes && kept.bytes / 2 <= bytes) {
            void* block = kept.block;
            kept = KeptBlock{};
            return block;
        }
    }
    return nullptr;
}

bool KeepBlock(void* block)
{
#if defined(__GLIBC__)
    // The usable size can be larger than the size asked for, and it is what later requests are
    // matched against.
    const size_t bytes = malloc_usable_size(block);
    if (bytes < kMmapThreshold || bytes > kKeptBlockBytes)
        return false;
    void* evicted = nullptr;
    {
        // The newest are kept: a block of a size no longer asked for does not stay for good.
        std::lock_guard lock(g_keptMutex);
        KeptBlock* slot = &g_kept[0];
        for (KeptBlock& kept : g_kept) {
            if (!kept.block) {
                slot = &kept;
                break;
            }
            if (kept.age < slot->age)
                slot = &kept;
        }
        evicted = slot->block;
        *slot = KeptBlock{block, bytes, ++g_age};
    }
    // Freed outside the lock so that other threads do not wait for it; null when an empty slot was
    // used, which free ignores.
    std::free(evicted);
    return true;
#else
    (void)block;
    return false;
#endif
}

void* AllocateBlock(size_t bytes)
{
    if (bytes >= kMmapThreshold) {
        if (void* kept = TakeKeptBlock(bytes))
            return kept;
    }
    return std::malloc(bytes);
}

void ReleaseBlock(void* block, size_t bytes)
{
    if (bytes >= kMmapThreshold && KeepBlock(block))
        return;
    std::free(block);
}

void FreeKeptBlocks()
{
    std::array<KeptBlock, kKeptBlocks> kept;
    {
        std::lock_guard lock(g_keptMutex);
        kept = g_kept;
        g_kept.fill(KeptBlock{});
    }
    for (const KeptBlock& one : kept)
        std::free(one.block);
}

}  // namespace orvend::engine
