#pragma once
// How many of the memory pages under [data, data + size) are in memory now (mincore), and how
// many pages that range covers.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

inline size_t ResidentPages(const void* data, size_t size, size_t* pages)
{
    const uintptr_t pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = uintptr_t(data) & ~(pageSize - 1);
    const uintptr_t end = uintptr_t(data) + size;
    std::vector<unsigned char> resident((end - begin + pageSize - 1) / pageSize);
    *pages = resident.size();
    if (mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0)
        return 0;
    size_t count = 0;
    for (const unsigned char page : resident)
        count += page & 1;
    return count;
}
