// Qt's print support is opened when a printer is first asked for, not before main
// (printing/CMakeLists.txt). These tests name it neither, so the printing tests beside them reach
// the print dialog, the queues and their page sizes through the same jumps as the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/NeededLibraries.h"

TEST(PrintSupportLoading, NeitherTheProgramNorThePrintingTestsOpenItBeforeMain)
{
    for (const std::string& program : {std::string(ORVEND_BINARY_DIR "/orvendpdf"), std::string("/proc/self/exe")}) {
        const std::vector<std::string> needed = NeededLibraries(program);
        ASSERT_FALSE(needed.empty()) << program;  // the reading found the list (libc is always on it)
        for (const std::string& name : needed)
            EXPECT_EQ(name.find("libQt6PrintSupport"), std::string::npos) << program << ": " << name;
    }
}
