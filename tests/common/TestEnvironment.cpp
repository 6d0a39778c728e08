#include "common/TestEnvironment.h"

#include <unistd.h>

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
// The folder of the scratch folders of a program that does not isolate the user's folders
// (GoogleTest's own main): made on first use and removed with everything in it when the program
// ends, by the process that made it (not by a forked child that exits).
std::string g_scratchRoot;
pid_t g_scratchOwner = 0;

void RemoveScratchRoot()
{
    if (g_scratchRoot.empty() || getpid() != g_scratchOwner)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(g_scratchRoot, ignored);
}

const std::string& ScratchRoot()
{
    if (g_scratchRoot.empty()) {
        g_scratchRoot = MakeTempDir(TempBase(), "orvend-scratch-");
        g_scratchOwner = getpid();
        std::atexit(RemoveScratchRoot);
    }
    return g_scratchRoot;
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
    // A first start takes its interface language from the desktop's locale: every test starts as
    // on a desktop that names no locale (built-in texts; the C locale's number and date formats),
    // whatever the developer's desktop says; UTF-8 is the character set of Qt and of the tools
    // the tests run. A test of the choice sets the variables itself.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        unsetenv(variable);
    setenv("LC_CTYPE", "C.UTF-8", 1);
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
    return MakeTempDir(g_root.empty() ? ScratchRoot() : g_root, prefix);
}

}  // namespace orvend::test
