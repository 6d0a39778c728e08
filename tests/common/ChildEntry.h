#pragma once
// Entry points a test program runs instead of its tests when the environment names one in
// ORVEND_TEST_CHILD_ENTRY: a real second process that starts before any QApplication exists
// (for code that must work without a window system). A test file registers its entry with a
// static RegisterChildEntry; the Qt test main asks RunChildEntryFromEnvironment first.
namespace orvend::test {

using ChildEntry = int (*)(int argc, char** argv);

constexpr const char* kChildEntryVariable = "ORVEND_TEST_CHILD_ENTRY";

bool RegisterChildEntry(const char* name, ChildEntry entry);

// The exit status of the named entry (a negative one becomes 255); -1 when the environment
// names none. An unknown name gives 127.
int RunChildEntryFromEnvironment(int argc, char** argv);

}  // namespace orvend::test
