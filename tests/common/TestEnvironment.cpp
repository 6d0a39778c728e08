#include "common/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace orvend::test {
namespace {
std::string g_root;

std::string MakeTempDir(const std::string& parent, const std::string& prefix)
{
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot create a temporary folder under " + parent);
    return buffer.data();
}

std::string TempBase()
{
    const char* tmp = std::getenv("TMPDIR");
    return (tmp && *tmp) ? tmp : "/tmp";
}
}  // namespace

std::string IsolateUserFolders()
{
    if (!g_root.empty())
        return g_root;
    g_root = MakeTempDir(TempBase(), "orvend-test-");
    namespace fs = std::filesystem;
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& [variable, sub] : folders) {
        fs::path path = fs::path(g_root) / sub;
        fs::create_directories(path);
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
        setenv(variable, path.c_str(), 1);
    }
    // The user's own session bus leads to the user's keyring: tests reach a keyring only when
    // the test that wants one started its own session (ORVEND_TEST_KEYRING).
    if (!getenv("ORVEND_TEST_KEYRING"))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    return g_root;
}

void RemoveIsolatedUserFolders()
{
    if (g_root.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
    g_root.clear();
}

std::string MakeScratchDir(const std::string& prefix)
{
    return MakeTempDir(g_root.empty() ? TempBase() : g_root, prefix);
}

}  // namespace orvend::test
