// Start-up tells libdbus there is no session bus only where it would have forked to autolaunch one
// and could not: with no bus address, no per-user bus socket and no dbus-launch to run.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "common/TestEnvironment.h"
#include "program/SessionBusAutolaunch.h"

namespace {

// Sets an environment variable for one scope (unset for nullopt), then puts it back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

void WriteExecutable(const std::string& path)
{
    std::ofstream(path) << "#!/bin/sh\nexit 1\n";
    chmod(path.c_str(), 0755);
}

// A listening socket at path, as a session's bus leaves it.
int ListenAt(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 1) != 0)
        return -1;
    return fd;
}

}  // namespace

TEST(SessionBusAutolaunch, IsDisabledOnlyWhereItWouldForkInVain)
{
    const std::string dir = orvend::test::MakeScratchDir("session-bus");
    const std::string emptyBin = dir + "/empty-bin", launchBin = dir + "/launch-bin";
    const std::string runtime = dir + "/runtime", busRuntime = dir + "/bus-runtime";
    for (const std::string& folder : {emptyBin, launchBin, runtime, busRuntime})
        mkdir(folder.c_str(), 0700);
    WriteExecutable(launchBin + "/dbus-launch");
    WriteExecutable(dir + "/installed-dbus-launch");
    const int bus = ListenAt(busRuntime + "/bus");
    ASSERT_GE(bus, 0);

    struct Case {
        const char* what;
        std::optional<std::string> address, runtimeDir, path;
        std::string installed;
        bool disabled;
    };
    const std::string missing = dir + "/no-dbus-launch";
    const Case cases[] = {
        {"nothing to find or run", std::nullopt, runtime, emptyBin, missing, true},
        {"no runtime folder either", std::nullopt, std::nullopt, emptyBin, missing, true},
        {"an empty address counts as none", std::string(), runtime, emptyBin, missing, true},
        {"a bus address is given", std::string("unix:path=/run/user/1/bus"), runtime, emptyBin, missing, false},
        {"the session's bus socket is there", std::nullopt, busRuntime, emptyBin, missing, false},
        {"dbus-launch is on the PATH", std::nullopt, runtime, emptyBin + ":" + launchBin, missing, false},
        {"dbus-launch is installed", std::nullopt, runtime, emptyBin, dir + "/installed-dbus-launch", false},
    };
    for (const Case& c : cases) {
        const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.address);
        const ScopedVariable runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
        const ScopedVariable path("PATH", c.path);
        EXPECT_EQ(CSessionBusAutolaunch::DisableWhereItCannotWork(c.installed), c.disabled) << c.what;
        const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (c.disabled)
            EXPECT_STREQ(now, "disabled:") << c.what;
        else
            EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt, c.address) << c.what;
    }
    close(bus);
}
