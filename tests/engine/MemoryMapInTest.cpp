#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "common/ResidentPages.h"
#include "engine/MemoryMapIn.h"

using orvend::engine::MemoryMapIn;

TEST(MemoryMapIn, FreshMemoryIsMappedInWithWhatWasWrittenKept)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t size = 512 * page;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(memory);
    std::memset(bytes + 3 * page, 0x5A, 100);  // written before: kept
    size_t pages = 0;
    const size_t residentBefore = ResidentPages(bytes, size, &pages);
    ASSERT_LT(residentBefore, pages / 2);

    MemoryMapIn mapIn;
    // An unaligned start (a buffer after its allocator's header) maps its first page in too.
    mapIn.Start(bytes + 16, size - 16);
    mapIn.Join();
    const size_t residentAfter = ResidentPages(bytes, size, &pages);
    EXPECT_EQ(residentAfter, pages);
    EXPECT_EQ(bytes[3 * page], 0x5A);
    EXPECT_EQ(bytes[3 * page + 99], 0x5A);
    EXPECT_EQ(bytes[5 * page], 0);
    munmap(memory, size);
}
