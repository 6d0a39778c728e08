#include "engine/MemoryMapIn.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>

namespace orvend::engine {

namespace {
// Whole pages of [data, data + size), as a write would map them, without writing.
void MapIn(const void* data, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = uintptr_t(data) & ~(page - 1);
    // Kernels before Linux 5.14 refuse it: the pages are then faulted in as they are written.
    (void)madvise(reinterpret_cast<void*>(begin), uintptr_t(data) + size - begin, MADV_POPULATE_WRITE);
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
