// The engine fixes glibc's allocator limits when it loads, so that the memory of one page is
// used again by the next one instead of going back to the system in between.
#include <gtest/gtest.h>

// glibc's own allocator only: a sanitizer brings its own, which these limits do not govern.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define ORVEND_GLIBC_MALLOC 1
#include <malloc.h>
#endif

#include <cstdlib>
#include <cstring>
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

#endif

}  // namespace
}  // namespace orvend::test
