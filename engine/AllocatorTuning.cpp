#include "engine/AllocatorTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvend::engine {

bool TuneAllocator()
{
#if defined(__GLIBC__)
    return mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold)) == 1 &&
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold)) == 1 && mallopt(M_ARENA_MAX, kArenaMax) == 1;
#else
    return false;
#endif
}

void ReturnFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace orvend::engine
