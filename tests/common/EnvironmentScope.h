#pragma once
// An environment variable set for a test's scope; at its end the old value comes back, or the
// variable is unset again when it was not set. Putting back an empty value instead leaves it set
// to "", which is not the same: LibreOffice with TMPDIR="" cannot write its results.
#include <cstdlib>
#include <optional>
#include <string>

class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentScope()
    {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};
