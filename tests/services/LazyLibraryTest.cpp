// Libraries that only some features use are opened at their first call, not at start-up
// (cmake/OrvendLazyLibrary.cmake). libcurl stands for them all here: the same jumps serve libcups,
// libsecret, zbar, libzip, qpdf, giflib and Qt's print support, whose features' own tests run
// through them (PrintSupportLoading.*).
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <string>
#include <vector>

#include "common/NeededLibraries.h"

TEST(LazyLibraryTest, TheProgramDoesNotOpenLibcurlBeforeMain)
{
    const std::vector<std::string> needed = NeededLibraries("/proc/self/exe");
    ASSERT_FALSE(needed.empty());  // the reading found the list (libc is always on it)
    for (const std::string& name : needed)
        EXPECT_EQ(name.find("libcurl"), std::string::npos) << name;
}

TEST(LazyLibraryTest, AVariadicCallReachesTheFunctionWithItsArguments)
{
    // When this is libcurl's first call in the process, it goes through the loader: the integer,
    // pointer and variadic arguments must arrive unchanged all the same.
    EXPECT_EQ(curl_easy_setopt(nullptr, CURLOPT_URL, "http://127.0.0.1:9/"), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_TRUE(LibraryIsLoaded("/libcurl.so"));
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
