#pragma once
// A private folder (0700) beside a conversion's output for the files an outside converter
// writes, named by its absolute path; it is removed with everything in it when the conversion
// ends.
#include <string>

class WorkFolder {
public:
    explicit WorkFolder(const std::string& besides);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool Made() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
