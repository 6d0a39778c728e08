#pragma once
// qpdf as the tests' second reader of what we write: its command line, its output, and the
// objects a file's cross-reference table holds as qpdf reads it.
#include <string>
#include <vector>

namespace orvend::test {

// "qpdf" and the arguments, each quoted for the shell.
std::string QpdfCommand(const std::vector<std::string>& arguments);
// What qpdf writes (standard output and errors together) for the arguments.
std::string QpdfOutput(const std::vector<std::string>& arguments);
// The objects in use in the file's cross-reference table (qpdf --show-xref).
int QpdfObjectCount(const std::string& path);

}  // namespace orvend::test
