// Libraries that only some features use are opened at their first call, not at start-up
// (cmake/OrvendLazyLibrary.cmake). libcurl stands for them all here: the same jumps serve libcups,
// libsecret, zbar, libzip, qpdf and giflib, whose features' own tests run through them.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <elf.h>
#include <link.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int FindLibcurl(dl_phdr_info* info, size_t, void* found)
{
    if (info->dlpi_name && std::strstr(info->dlpi_name, "/libcurl.so"))
        *static_cast<bool*>(found) = true;
    return 0;
}

bool LibcurlIsLoaded()
{
    bool found = false;
    dl_iterate_phdr(FindLibcurl, &found);
    return found;
}

// The libraries this test program names for the dynamic loader to open before main (DT_NEEDED).
std::vector<std::string> LibrariesOpenedBeforeMain()
{
    std::ifstream file("/proc/self/exe", std::ios::binary);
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

}  // namespace

TEST(LazyLibraryTest, TheProgramDoesNotOpenLibcurlBeforeMain)
{
    const std::vector<std::string> needed = LibrariesOpenedBeforeMain();
    ASSERT_FALSE(needed.empty());  // the reading found the list (libc is always on it)
    for (const std::string& name : needed)
        EXPECT_EQ(name.find("libcurl"), std::string::npos) << name;
}

TEST(LazyLibraryTest, AVariadicCallReachesTheFunctionWithItsArguments)
{
    // When this is libcurl's first call in the process, it goes through the loader: the integer,
    // pointer and variadic arguments must arrive unchanged all the same.
    EXPECT_EQ(curl_easy_setopt(nullptr, CURLOPT_URL, "http://127.0.0.1:9/"), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_TRUE(LibcurlIsLoaded());
    EXPECT_EQ(std::string(curl_easy_strerror(CURLE_COULDNT_CONNECT)), "Couldn't connect to server");
    curl_slist* headers = curl_slist_append(nullptr, "X-Test: 1");
    ASSERT_NE(headers, nullptr);
    EXPECT_STREQ(headers->data, "X-Test: 1");
    CURL* handle = curl_easy_init();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_URL, "http://127.0.0.1:9/"), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 2000L), CURLE_OK);
    // An option number libcurl does not know is refused: the value reached the function it was meant for.
    EXPECT_EQ(curl_easy_setopt(handle, static_cast<CURLoption>(99999), 1L), CURLE_UNKNOWN_OPTION);
    curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
}
