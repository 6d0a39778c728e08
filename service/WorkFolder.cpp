#include "service/WorkFolder.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

WorkFolder::WorkFolder(const std::string& besides) {
    // Absolute, as outside converters run in the folder itself and take file URLs: beside a
    // result named relatively, LibreOffice found neither its profile nor its files and waited.
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(besides, failed);
    std::string pattern = (failed ? besides : absolute.string()) + ".work.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) m_path = name.data();
}

WorkFolder::~WorkFolder() {
    if (m_path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
