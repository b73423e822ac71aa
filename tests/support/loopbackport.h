/*
 * LoopbackPort: the two port questions every server fixture asks, answered once: which
 * loopback port is free now, and whether a server accepts connections on one yet.
 *
 * A free port can be taken by someone else between the question and the server's bind;
 * the fixtures retry with another port when their server reports the address in use.
 *
 * Thread safety: stateless; callable from any thread.
 */
#ifndef LOOPBACKPORT_H
#define LOOPBACKPORT_H

#include <QtGlobal>

namespace LoopbackPort {

// A port that nobody listens on at this moment; 0 when none can be had.
quint16 freePort();
// True when a connection to 127.0.0.1:port is accepted within waitMilliseconds.
bool acceptsConnections(quint16 port, int waitMilliseconds = 200);

} // namespace LoopbackPort

#endif // LOOPBACKPORT_H
