#include "program/SessionBusAutolaunch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace {

bool IsExecutableFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool CSessionBusAutolaunch::WouldAutolaunch()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return false;
    // The per-user bus of a systemd session, which libdbus looks for before autolaunching.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat info {};
        const std::string bus = std::string(runtime) + "/bus";
        if (stat(bus.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            return false;
    }
    return true;
}

bool CSessionBusAutolaunch::CanLaunch(const std::string& installedLaunch)
{
    if (IsExecutableFile(installedLaunch))
        return true;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && IsExecutableFile(folder + "/dbus-launch"))
            return true;
    return false;
}

bool CSessionBusAutolaunch::DisableWhereItCannotWork(const std::string& installedLaunch)
{
    if (!WouldAutolaunch() || CanLaunch(installedLaunch))
        return false;
    return setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1) == 0;
}
