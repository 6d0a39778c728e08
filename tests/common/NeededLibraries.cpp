#include "common/NeededLibraries.h"

#include <elf.h>
#include <link.h>
#include <cstring>
#include <fstream>
#include <iterator>

std::vector<std::string> NeededLibraries(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNAMIC)
            continue;
        const char* strings = image.data() + sections[sections[i].sh_link].sh_offset;
        const auto* entry = reinterpret_cast<const Elf64_Dyn*>(image.data() + sections[i].sh_offset);
        for (; entry->d_tag != DT_NULL; ++entry)
            if (entry->d_tag == DT_NEEDED)
                names.emplace_back(strings + entry->d_un.d_val);
    }
    return names;
}

namespace {

struct Search {
    const char* part;
    bool found;
};

int FindLibrary(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<Search*>(data);
    if (info->dlpi_name && std::strstr(info->dlpi_name, search->part))
        search->found = true;
    return 0;
}

}  // namespace

bool LibraryIsLoaded(const char* part)
{
    Search search{part, false};
    dl_iterate_phdr(FindLibrary, &search);
    return search.found;
}
