#include "engine/MemoryMapIn.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>

namespace orvend::engine {

namespace {
// Whole pages of [data, data + size), as a write would map them, without writing. From the end
// backwards, a piece at a time: the buffer's first writer (a window's first paint) goes from the
// top, so the two meet once instead of one waiting, page after page, for a page the other is
// mapping.
void MapIn(const void* data, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    constexpr uintptr_t kPiece = 256 * 1024;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = uintptr_t(data) & ~(page - 1);
    uintptr_t end = uintptr_t(data) + size;
    while (end > begin) {
        const uintptr_t from = end - begin > kPiece ? (end - kPiece) & ~(page - 1) : begin;
        // Kernels before Linux 5.14 refuse it: the pages are then faulted in as they are written.
        if (madvise(reinterpret_cast<void*>(from), end - from, MADV_POPULATE_WRITE) != 0)
            return;
        end = from;
    }
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace

MemoryMapIn::~MemoryMapIn()
{
    Join();
}

void MemoryMapIn::Start(const void* data, size_t size)
{
    Join();
    if (!data || size == 0)
        return;
    try {
        m_thread = std::thread([data, size] { MapIn(data, size); });
    } catch (const std::system_error&) {
    }
}

void MemoryMapIn::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

}  // namespace orvend::engine
