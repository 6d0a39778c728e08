#pragma once
#include <string>

namespace orvend::test {

// Points HOME and the XDG config, data, cache and runtime folders of this process at a fresh
// temporary folder, so that no test reads or writes the real user's files. Returns that folder.
std::string IsolateUserFolders();

// Removes the folder made by IsolateUserFolders (called at the end of the test program).
void RemoveIsolatedUserFolders();

// A fresh empty folder below the isolated temporary folder (or the system's temporary folder).
std::string MakeScratchDir(const std::string& prefix);

}  // namespace orvend::test
