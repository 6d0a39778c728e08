#include "engine/FzLocks.h"

#include <thread>

namespace orvend::engine {
namespace {

// Turns of the waiting loop before each one gives the processor away.
constexpr int kSpinsBeforeYield = 64;

}  // namespace

void FzLocks::WaitWhileHeld()
{
    for (int spins = 0; m_alloc.load(std::memory_order_relaxed); ++spins) {
        if (spins < kSpinsBeforeYield) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else {
            std::this_thread::yield();
        }
    }
}

}  // namespace orvend::engine
