// The large blocks MuPDF frees (a page group's pixmap, freed at the end of every page in a
// group) are handed out again for the next request of about their size instead of being mapped
// afresh, the newest few only, and all of them go back once memory is returned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "engine/AllocatorTuning.h"
#include "engine/CountingAllocator.h"
#include "engine/LargeBlockReuse.h"

namespace orvend::test {
namespace {

using engine::CountingAllocator;

#if defined(__GLIBC__)

class LargeBlockReuseTest : public testing::Test {
protected:
    void SetUp() override { engine::FreeKeptBlocks(); }
    void TearDown() override { engine::FreeKeptBlocks(); }

    static void* Allocate(size_t bytes)
    {
        void* block = CountingAllocator()->malloc(nullptr, bytes);
        if (block)
            std::memset(block, 7, bytes);
        return block;
    }
    static void Free(void* block) { CountingAllocator()->free(nullptr, block); }
};

constexpr size_t kPageGroup = size_t(816) * 1056 * 4;  // a letter page at 96 dpi, B, G, R, A

TEST_F(LargeBlockReuseTest, AFreedLargeBlockServesTheNextOfItsSize)
{
    void* first = Allocate(kPageGroup);
    ASSERT_NE(first, nullptr);
    Free(first);
    void* smallerPage = Allocate(kPageGroup - 4096);  // an A4 page is a little narrower
    EXPECT_EQ(smallerPage, first);
    Free(smallerPage);
    // Less than half its size: not handed out (it would hold more than twice what is asked).
    void* quarter = Allocate(kPageGroup / 4);
    EXPECT_NE(quarter, first);
    Free(quarter);
    // Larger than it: a block of its own.
    void* larger = Allocate(kPageGroup * 2);
    EXPECT_NE(larger, first);
    Free(larger);
}

TEST_F(LargeBlockReuseTest, OnlyTheNewestAreKeptAndReturningMemoryFreesThem)
{
    void* blocks[engine::kKeptBlocks + 1];
    for (size_t i = 0; i <= engine::kKeptBlocks; ++i)
        blocks[i] = Allocate(kPageGroup + i * 8192);
    for (void* block : blocks)
        Free(block);
    // The first freed went back to the system; the newest serve the next requests of their size.
    void* again[engine::kKeptBlocks];
    for (void*& block : again)
        block = Allocate(kPageGroup);
    for (size_t i = 1; i <= engine::kKeptBlocks; ++i)
        EXPECT_NE(std::find(std::begin(again), std::end(again), blocks[i]), std::end(again)) << "block " << i;
    for (void* block : again)
        Free(block);
    engine::ReturnFreeMemory();
    EXPECT_EQ(engine::TakeKeptBlock(kPageGroup), nullptr);
    // Small blocks and blocks above the bound are never kept.
    void* small = std::malloc(4096);
    EXPECT_FALSE(engine::KeepBlock(small));
    std::free(small);
    void* huge = std::malloc(engine::kKeptBlockBytes * 2);
    EXPECT_FALSE(engine::KeepBlock(huge));
    std::free(huge);
}

#endif

}  // namespace
}  // namespace orvend::test
