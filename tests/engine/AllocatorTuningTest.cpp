// The engine fixes glibc's allocator limits when it loads, so that the memory of one page is
// used again by the next one instead of going back to the system in between, and so that the
// program's threads share a few heaps instead of holding one each.
#include <gtest/gtest.h>

// glibc's own allocator only: a sanitizer brings its own, which these limits do not govern.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define ORVEND_GLIBC_MALLOC 1
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "engine/AllocatorTuning.h"
#include "engine/PDSDK.h"

namespace orvend::test {
namespace {

#if defined(ORVEND_GLIBC_MALLOC)

class AllocatorTuningTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(0, PDF_LoadSDK(nullptr)); }

    static void* Touched(size_t bytes)
    {
        void* block = std::malloc(bytes);
        if (block)
            std::memset(block, 1, bytes);
        return block;
    }

    // The heaps (arenas) glibc holds now, as malloc_info lists them.
    static int Heaps()
    {
        char* text = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&text, &size);
        if (!out)
            return -1;
        malloc_info(0, out);
        std::fclose(out);
        int heaps = 0;
        for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at)
            ++heaps;
        std::free(text);
        return heaps;
    }
};

TEST_F(AllocatorTuningTest, BlocksBelowTheLimitComeFromTheHeapAndLargerOnesAreMapped)
{
    const size_t mappedBefore = mallinfo2().hblks;
    void* piece = Touched(engine::kMmapThreshold - 4096);
    EXPECT_EQ(mappedBefore, mallinfo2().hblks);
    void* backBuffer = Touched(engine::kMmapThreshold + 4096);
    EXPECT_EQ(mappedBefore + 1, mallinfo2().hblks);
    std::free(backBuffer);
    // A freed mapped block does not raise the limit: the next one is mapped again.
    void* again = Touched(engine::kMmapThreshold + 4096);
    EXPECT_EQ(mappedBefore + 1, mallinfo2().hblks);
    std::free(again);
    std::free(piece);
}

TEST_F(AllocatorTuningTest, FreedMemoryBelowTheTrimLimitStaysForTheNextPage)
{
    // A page's worth of blocks at the top of the heap, all freed again.
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(Touched(engine::kMmapThreshold / 2));
    for (void* block : blocks)
        std::free(block);
    EXPECT_GE(mallinfo2().keepcost, 4 * engine::kMmapThreshold / 2);
    EXPECT_LT(mallinfo2().keepcost, engine::kTrimThreshold + engine::kMmapThreshold);
}

// The private memory written (Private_Dirty) of the mapping holding the address, and its name
// ("[heap]" for the main heap, empty for an anonymous mapping such as the other heaps).
size_t DirtyKiBAround(const void* address, std::string* name)
{
    FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps)
        return 0;
    const auto at = reinterpret_cast<uintptr_t>(address);
    char line[512];
    bool inside = false;
    size_t dirty = 0;
    while (std::fgets(line, sizeof line, smaps)) {
        unsigned long start = 0, end = 0;
        char path[256] = "";
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %255s", &start, &end, path) >= 2) {
            inside = start <= at && at < end;
            if (inside)
                *name = path;
        } else if (inside) {
            std::sscanf(line, "Private_Dirty: %zu kB", &dirty);
        }
    }
    std::fclose(smaps);
    return dirty;
}

TEST_F(AllocatorTuningTest, TheFreeTopOfAThreadsHeapGoesBackWhenMemoryIsReturned)
{
    // A thread draws a page's worth of blocks in a heap of its own and frees them: 4 MiB lie free
    // at that heap's top, under the trim limit, kept for its next page; the thread ends.
    constexpr size_t kBlock = engine::kMmapThreshold / 2, kBlocks = 32;
    const void* inHeap = nullptr;
    std::string name = "[heap]";
    for (int attempt = 0; attempt < 8 && name == "[heap]"; ++attempt) {
        std::thread([&] {
            std::vector<void*> blocks;
            for (size_t i = 0; i < kBlocks; ++i)
                blocks.push_back(Touched(kBlock));
            inHeap = blocks.front();
            for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
                std::free(*block);
        }).join();
        DirtyKiBAround(inHeap, &name);
    }
    ASSERT_NE(name, "[heap]") << "no thread was given a heap other than the main one";
    ASSERT_GE(DirtyKiBAround(inHeap, &name), kBlocks * kBlock / 1024 * 3 / 4);
    // Once the drawing has gone idle that memory goes back to the system.
    engine::ReturnFreeMemory();
    EXPECT_LT(DirtyKiBAround(inHeap, &name), kBlocks * kBlock / 1024 / 4);
    // The heap serves the next page all the same.
    std::thread([] {
        void* block = Touched(kBlock);
        EXPECT_NE(block, nullptr);
        std::free(block);
    }).join();
}

TEST_F(AllocatorTuningTest, BlocksAThreadKeepsForItsNextRequestsAreGivenBackWhenMemoryIsReturned)
{
    // glibc keeps up to seven freed blocks of every size to 1032 bytes for the thread that freed
    // them, and its heap counts them as in use: the threads that record and draw pages and then
    // stay kept hundreds, one or two on each memory page of their heaps, which no trim returned.
    std::vector<void*> blocks;
    blocks.reserve(64 * 7);
    size_t bytes = 0;
    for (size_t size = 24; size <= 1032; size += 16)
        for (int i = 0; i < 7; ++i) {
            blocks.push_back(Touched(size));
            bytes += size + 8;
        }
    for (void* block : blocks)
        std::free(block);
    const size_t inUse = mallinfo2().uordblks;
    engine::ReturnFreeMemory();
    EXPECT_LE(mallinfo2().uordblks + bytes * 3 / 4, inUse) << "of " << bytes << " bytes kept";
}

TEST_F(AllocatorTuningTest, ThreadsShareABoundedNumberOfHeaps)
{
    const int before = Heaps();
    ASSERT_GT(before, 0);
    // Sixteen threads allocating at the same time: without a bound each gets a heap of its own.
    constexpr int kThreads = 16;
    std::latch allocated(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&allocated] {
            void* block = Touched(1024);
            allocated.arrive_and_wait();
            std::free(block);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(Heaps(), std::max(before, engine::kArenaMax));
}

#endif

}  // namespace
}  // namespace orvend::test
