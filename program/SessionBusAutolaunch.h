#pragma once
// Where no session bus is known, libdbus "autolaunches" one: the first connection (Qt's
// accessibility bridge's, made ahead at start-up) forks the process to run dbus-launch. Where
// dbus-launch is not installed the fork can only fail, yet forking a process of our size holds its
// memory map for about a millisecond and stalled the UI thread's page faults for 2-3 ms of the
// way to the first page (docs/benchmarks.md, "Performance XVIII"). This tells libdbus, before any
// thread starts, that there is no session bus in that one case, so that the connection fails at
// once as it would have failed after the fork.
#include <string>

class CSessionBusAutolaunch {
public:
    // Whether libdbus would have to autolaunch a session bus: no DBUS_SESSION_BUS_ADDRESS and no
    // bus socket at $XDG_RUNTIME_DIR/bus.
    static bool WouldAutolaunch();
    // libdbus runs the dbus-launch of its own installation first, then looks along the PATH.
    static constexpr const char* kInstalledLaunch = "/usr/bin/dbus-launch";

    // Whether dbus-launch can be run: installed at installedLaunch or found on the PATH.
    static bool CanLaunch(const std::string& installedLaunch = kInstalledLaunch);
    // Sets DBUS_SESSION_BUS_ADDRESS to "disabled:" (an address that fails without a fork) where
    // libdbus would autolaunch and cannot launch; true when it did. Call before any thread starts.
    static bool DisableWhereItCannotWork(const std::string& installedLaunch = kInstalledLaunch);
};
