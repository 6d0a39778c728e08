#include "common/QpdfTool.h"

#include <cstdio>
#include <sstream>

namespace orvend::test {

std::string QpdfCommand(const std::vector<std::string>& arguments)
{
    std::string command = "qpdf";
    for (const std::string& argument : arguments) {
        std::string quoted = "'";
        for (char c : argument)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += " " + quoted + "'";
    }
    return command;
}

std::string QpdfOutput(const std::vector<std::string>& arguments)
{
    std::string text;
    if (FILE* pipe = popen((QpdfCommand(arguments) + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

int QpdfObjectCount(const std::string& path)
{
    std::istringstream lines(QpdfOutput({"--show-xref", path}));
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find("compressed") != std::string::npos)  // "uncompressed" and "compressed" entries
            ++count;
    return count;
}

}  // namespace orvend::test
