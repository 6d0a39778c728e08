#pragma once
// The libraries a program names for the dynamic loader to open before its main (DT_NEEDED).
#include <string>
#include <vector>

// Read from the program file at path ("/proc/self/exe" for the running test); empty if unreadable.
std::vector<std::string> NeededLibraries(const std::string& path);

// Whether a library whose file name holds part ("/libcurl.so") is loaded in this process.
bool LibraryIsLoaded(const char* part);
