/*
 * JivRemoteFileAccess: the files an engine server serves, for JivNetwork and JivFileInfo.
 *
 * An address "tcp://host:port/data/reports/index.txt" names a file in a folder the engine
 * server serves. Each call opens its own connection, asks one question and closes it: a
 * read gives the whole file (a file above maxBytes is refused by the server, never cut
 * short; 0 asks for no limit of our own), exists() whether the file is there. Connecting
 * and every wait for data time out after 5 seconds. Failures (unreachable server, a path
 * the server refuses, a reply that cannot be read) throw JivException naming the address.
 *
 * Blocking, in the calling thread, without an event loop; no state between calls.
 */
#ifndef JIVREMOTEFILEACCESS_H
#define JIVREMOTEFILEACCESS_H

#include "platform/net/jivnetglobal.h"

#include <QByteArray>
#include <QString>

namespace JivRemoteFileAccess {

JIVNET_EXPORT QByteArray read(const QString& address, qint64 maxBytes);
JIVNET_EXPORT bool exists(const QString& address);

} // namespace JivRemoteFileAccess

#endif // JIVREMOTEFILEACCESS_H
