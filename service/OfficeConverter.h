#pragma once
// Office documents to PDF and PDF to PowerPoint through LibreOffice, run headless in a
// private folder with a profile of its own (so tasks never share or lock one).
#include <string>

namespace OfficeConverter {

// Whether the operation key is one LibreOffice does here; the result's extension when it is.
bool Handles(const std::string& operateType, std::string* resultExtension = nullptr);
// Whether LibreOffice is installed.
bool Installed();

// Converts input, whose extension is given apart, into output. Returns 0, or an exit status
// with the message in error.
int Run(const std::string& operateType, const std::string& input, const std::string& extension,
        const std::string& output, bool isolate, std::string& error);

} // namespace OfficeConverter
