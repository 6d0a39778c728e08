#include "service/WorkFolder.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

WorkFolder::WorkFolder(const std::string& besides) {
    std::string pattern = besides + ".work.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) m_path = name.data();
}

WorkFolder::~WorkFolder() {
    if (m_path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
