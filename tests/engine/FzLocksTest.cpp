// The locks handed to MuPDF: the allocation lock, a spin lock, and the mutexes of the others each
// let one thread at a time in, so that counts kept under them from several threads come out whole.
// Threads of a loaded machine seldom overlap for long enough to lose a count; ThreadSanitizer
// (scripts/test-tsan.sh runs this test) sees a lock that orders nothing on every run.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/FzLocks.h"

namespace {

using orvend::engine::FzLocks;

class FzLocksTest : public ::testing::TestWithParam<int> {};

TEST_P(FzLocksTest, OneThreadAtATimeHoldsALock)
{
    constexpr int kThreads = 4;
    constexpr int kTurns = 20000;
    FzLocks locks;
    long count = 0;  // plain: only the lock keeps the threads' increments apart
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // All start together, so that they contend.
            ++ready;
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < kTurns; ++i) {
                locks.Lock(GetParam());
                ++count;
                locks.Unlock(GetParam());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(static_cast<long>(kThreads) * kTurns, count);
}

INSTANTIATE_TEST_SUITE_P(EveryLock, FzLocksTest, ::testing::Values(FZ_LOCK_ALLOC, FZ_LOCK_FREETYPE, FZ_LOCK_GLYPHCACHE));

}  // namespace
