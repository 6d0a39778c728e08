#include "engine/AllocatorTuning.h"

#include "engine/LargeBlockReuse.h"

#if defined(__GLIBC__)
#include <malloc.h>

#include <cstdlib>
#include <latch>
#include <mutex>
#include <new>
#include <system_error>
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

// glibc keeps the last few blocks of up to 1032 bytes each thread freed, up to 7 of every size
// (64 sizes: its thread cache), for that thread's next requests. Its heap counts them as in use, so
// malloc_trim gives back none of the memory pages they lie on: after paging a book, the caches of
// the recording and drawing threads held 300-500 such blocks each, one or two to a page, spread
// over the 50-60 MiB their heaps had grown to while pages were parsed, recorded and drawn: 1.4 and
// 1.8 MiB of memory pages written that nothing used. A thread's cache is emptied only by its own
// requests and by its end: this thread takes every block its cache holds (a request of each size,
// as many times as the cache keeps) and a short thread frees them, into a cache of its own that
// goes back to the heaps when it ends.
constexpr size_t kThreadCacheSizes = 64;
constexpr size_t kThreadCacheCount = 7;
constexpr size_t kThreadCacheSmallest = 24;  // the request of the smallest block; each size 16 more

void EmptyThreadCache()
{
    std::vector<void*> taken;
    try {
        taken.reserve(kThreadCacheSizes * kThreadCacheCount);  // before taking: it may come from the cache
    } catch (const std::bad_alloc&) {
        return;
    }
    for (size_t size = 0; size < kThreadCacheSizes; ++size)
        for (size_t i = 0; i < kThreadCacheCount; ++i)
            if (void* block = std::malloc(kThreadCacheSmallest + 16 * size))
                taken.push_back(block);
    const auto freeAll = [&taken] {
        for (void* block : taken)
            std::free(block);
    };
    try {
        std::thread(freeAll).join();
    } catch (const std::system_error&) {
        freeAll();  // no thread: back into this thread's cache, as before
    }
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
    EmptyThreadCache();
    FreeKeptBlocks();
    ReturnHeapTops();
    malloc_trim(0);
#endif
}

}  // namespace orvend::engine
