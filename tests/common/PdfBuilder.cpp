#include "common/PdfBuilder.h"

#include <cstdio>

namespace orvend::test {

std::string BuildPdf(const std::vector<std::string>& objects, const std::string& trailerExtra)
{
    std::string text = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(text.size());
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = text.size();
    text += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        text += line;
    }
    text += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailerExtra +
        " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return text;
}

bool WritePdf(const std::string& path, const std::vector<std::string>& objects, const std::string& trailerExtra)
{
    const std::string text = BuildPdf(objects, trailerExtra);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && whole;
}

}  // namespace orvend::test
