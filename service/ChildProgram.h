#pragma once
// Runs an outside converter (Tesseract, LibreOffice) for a conversion task: the program and its
// arguments go straight to exec, never through a shell, in a private working folder that is also
// its home and temporary folder, and, when isolated, in network and user namespaces of its own so
// that a document cannot make it reach the network.
#include <string>
#include <vector>

namespace ChildProgram {

// The full path of program on PATH, or empty when it is not installed.
std::string Find(const std::string& program);

// Runs argv in folder and waits. True when it exited with status 0; otherwise error holds what
// it wrote to standard error (its last 2 KiB) or why it did not run. Its standard output goes to
// output when given (up to 64 KiB), else nowhere. The task's time and memory
// bounds are the calling process's limits, which the child inherits, and the task's process
// group, which the service kills as a whole at the task's deadline.
bool Run(const std::vector<std::string>& argv, const std::string& folder, bool isolate, std::string& error,
         std::string* output = nullptr);

} // namespace ChildProgram
