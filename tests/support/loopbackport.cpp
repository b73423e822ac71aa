/*
 * Both questions are put to the operating system through a short-lived socket, a listening one to
 * find a port and a connecting one to try it.
 */
#include "tests/support/loopbackport.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

quint16 LoopbackPort::freePort()
{
    // Port 0 lets the system choose; the listener closes on return, which frees the number for the
    // server.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool LoopbackPort::acceptsConnections(quint16 port, int waitMilliseconds)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    const bool connected = socket.waitForConnected(waitMilliseconds);
    socket.abort();
    return connected;
}
