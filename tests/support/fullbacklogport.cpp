/*
 * The constructor's own client takes the only place in the accept queue, so it must connect before
 * a test does.
 */
#include "tests/support/fullbacklogport.h"

#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

FullBacklogPort::FullBacklogPort()
{
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(_listener, 0);
    ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    // The one connection a backlog of 0 admits; it is never accepted.
    _filler.connectToHost(QHostAddress::LocalHost, _port);
    // Succeeds without an accept(), as the kernel completes the handshake for queued connections
    // by itself.
    _filler.waitForConnected(2000);
}

FullBacklogPort::~FullBacklogPort()
{
    _filler.abort();
    ::close(_listener);
}

quint16 FullBacklogPort::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The port is free again on return, when the probe's destructor closes it.
    return probe.serverPort();
}
