/*
 * JivRemoteAddress: the parts of a "tcp://host:port/path" address.
 *
 * The port defaults to 3142 (the engine server's); the path keeps its slashes as given
 * ("/tarn/", "/data/reports/index.txt"), and an address without one has the path "/".
 * Host names are resolved when connecting. parse() throws JivException naming the address
 * for anything else (another scheme, no host, a port outside 1 to 65535).
 */
#ifndef JIVREMOTEADDRESS_H
#define JIVREMOTEADDRESS_H

#include "platform/remote/jivremoteglobal.h"

#include <QByteArray>
#include <QString>

struct JIVREMOTE_EXPORT JivRemoteAddress
{
    static constexpr quint16 defaultPort = 3142;

    QString host;
    quint16 port = defaultPort;
    QByteArray path;

    static bool isRemote(const QString& address) { return address.startsWith(QLatin1String("tcp://")); }
    static JivRemoteAddress parse(const QString& address);
};

#endif // JIVREMOTEADDRESS_H
