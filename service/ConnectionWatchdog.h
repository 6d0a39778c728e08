#pragma once
// The time bound of one request, headers, body, handler and reply together. The HTTP library
// bounds each read and write but not their number, so a client that trickles header lines or
// body bytes could hold a connection thread for ever; the watchdog shuts down the socket of a
// request that has run longer than the bound, which ends its reads and frees the thread.
//
// Connections are seen where they are accepted (the library's accept() call comes here first)
// and each finished request restarts its connection's clock.
#include <cstdint>
#include <string>

namespace ConnectionWatchdog {

// Starts watching with the bound; before this, accepted connections are not watched.
void Start(int requestSeconds);
void Stop();
// The request from this peer has been answered.
void RequestDone(const std::string& address, int port);
// Connections shut down for running too long since the start.
int64_t TimedOut();

} // namespace ConnectionWatchdog
