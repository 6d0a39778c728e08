#include "engine/AllocatorTuning.h"

#include "engine/LargeBlockReuse.h"

#if defined(__GLIBC__)
#include <malloc.h>

#include <cstdlib>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>
#endif

namespace orvend::engine {

#if defined(__GLIBC__)
namespace {

// A free of at least this much (glibc's FASTBIN_CONSOLIDATION_THRESHOLD, 64 KiB) makes glibc look
// at the free memory at the top of the heap it lands in; below kMmapThreshold, so it is a heap block.
constexpr size_t kBlockThatTrims = 128u << 10;

// malloc_trim gives back the free pages between the live blocks of every heap and the free top of
// the main heap, but not the free top of the others: glibc gives that back only on a large free in
// that heap, and only when more than M_TRIM_THRESHOLD (kTrimThreshold) lies there. After paging a
// book one heap's top held 1.7 MiB so (docs/benchmarks.md, "Performance XXVI c"). A heap is reached
// only from a thread attached to it: one short thread per heap, all attached at once so that each
// is handed another (glibc hands out first the heaps no thread uses, then the others in turn), each
// freeing a large block while the limit and the pad glibc leaves at a top it trims are 0 (as
// malloc_trim(0) leaves the main heap's). Best effort: a heap whose threads keep it locked at that
// moment may be passed over until the next time.
void ReturnHeapTops()
{
    mallopt(M_TRIM_THRESHOLD, 0);
    mallopt(M_TOP_PAD, 0);
    std::latch attached(kArenaMax);
    std::vector<std::thread> threads;
    for (int i = 0; i < kArenaMax; ++i) {
        try {
            threads.emplace_back([&attached] {
                void* volatile block = std::malloc(kBlockThatTrims);  // attaches the thread to a heap
                attached.arrive_and_wait();
                std::free(block);
            });
        } catch (...) {
            attached.count_down();  // no thread: the others do not wait for it
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    mallopt(M_TOP_PAD, static_cast<int>(kTopPad));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
}

}  // namespace
#endif

bool TuneAllocator()
{
#if defined(__GLIBC__)
    return mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold)) == 1 &&
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold)) == 1 &&
        mallopt(M_TOP_PAD, static_cast<int>(kTopPad)) == 1 && mallopt(M_ARENA_MAX, kArenaMax) == 1;
#else
    return false;
#endif
}

void ReturnFreeMemory()
{
#if defined(__GLIBC__)
    // The drawing threads and the recording thread each give memory back when they go idle: one
    // at a time, as each sets the allocator's limits to 0 and puts them back.
    static std::mutex returning;
    std::lock_guard lock(returning);
    FreeKeptBlocks();
    ReturnHeapTops();
    malloc_trim(0);
#endif
}

}  // namespace orvend::engine
