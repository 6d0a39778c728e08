#pragma once
// The time bounds of the connections being served. The HTTP library bounds each read and write
// but not their number, so a client that trickles header lines or body bytes could hold a
// connection thread for ever; the watchdog shuts down the socket of
// - a request that has run longer than request-seconds (head, body, handler and reply), and
// - a connection whose next request head has not come whole within head-seconds of the answer
//   before (a kept-alive connection; over TLS also the first head, which the front cannot read).
// Shutting the socket down ends the thread's reads and frees the thread.
//
// Connections come from the front (ConnectionFront) as it hands them to the library; each
// request's head marks its connection (HeadDone) and each answer restarts its clocks.
#include <cstdint>
#include <string>

namespace ConnectionWatchdog {

// Starts watching with the bounds; before this, connections are not watched.
void Start(int requestSeconds, int headSeconds);
void Stop();
// A connection handed to the library; headDone: its first head has come whole already. The
// watchdog watches a duplicate of fd, which it closes once the library has shut the socket down.
void Adopt(int fd, const std::string& address, int port, bool headDone);
// The head of the current request from this peer has come whole.
void HeadDone(const std::string& address, int port);
// The request from this peer has been answered.
void RequestDone(const std::string& address, int port);
// Connections from the address that are being served.
int OpenFrom(const std::string& address);
// The peer address and port of a connected socket.
void Peer(int fd, std::string& address, int& port);
// Connections shut down for running too long since the start.
int64_t TimedOut();

} // namespace ConnectionWatchdog
