/*
 * TarnRemoteEngine: how the client opens and watches the proxy of an engine on an engine
 * server, kept apart so that TarnApplication does not depend on the transport.
 *
 * open() returns a new proxy without parent whose meta-object is the remote engine's, its
 * maximum failure count set to 0; it throws JivException when the engine cannot be
 * reached. Deleting the proxy ends the connection. failureCount() is above 0 once the
 * channel failed.
 *
 * Thread safety: GUI thread.
 */
#ifndef TARNREMOTEENGINE_H
#define TARNREMOTEENGINE_H

#include <QString>

class QObject;

namespace TarnRemoteEngine {

QObject* open(const QString& uri);
int failureCount(const QObject* proxy);

} // namespace TarnRemoteEngine

#endif // TARNREMOTEENGINE_H
