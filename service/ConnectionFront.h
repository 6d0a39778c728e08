#pragma once
// Connections wait here, without a thread, until their request head has come whole. The HTTP
// library gives each accepted connection a thread of its pool, which then sits in its reads for
// as long as the client takes to send its head; a few clients trickling header bytes would hold
// every thread and stop the service for everyone. The library accepts through accept(), which
// comes to the service first (see ConnectionWatchdog); the front answers it with the next
// connection whose head is whole, and meanwhile holds the others in one poll() of its own:
// - a head not whole within head-seconds of the connection's accept is answered 408 and closed;
// - an address with connections-per-address connections open (waiting here or being served) has
//   its next connections answered 429 and closed at once.
// Over TLS the head is not readable before the handshake: a TLS connection is handed on once its
// first bytes have come, and its head is bounded by the watchdog's head deadline instead.

namespace ConnectionFront {

void Start(int headSeconds, int perAddress, bool tls);
void Stop();
// The next connection of the listening socket fd whose head has come whole; -1 with errno set
// when the socket is closed or failed (the library's accept()).
int Next(int fd);

} // namespace ConnectionFront
