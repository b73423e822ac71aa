/*
 * FullBacklogPort: a loopback port whose accept queue is full, so that connecting to it
 * hangs in the handshake, as a server that has gone away without closing its port does.
 * closedPort() gives a loopback port that nobody listens on.
 *
 * Life cycle: the constructor listens with a backlog of 0 and fills it with one
 * connection that is never accepted; the destructor closes both.
 *
 * Thread safety: one thread (the test's) makes and deletes an object; port() from any.
 */
#ifndef FULLBACKLOGPORT_H
#define FULLBACKLOGPORT_H

#include <QTcpSocket>

class FullBacklogPort
{
public:
    FullBacklogPort();
    ~FullBacklogPort();
    FullBacklogPort(const FullBacklogPort&) = delete;
    FullBacklogPort& operator=(const FullBacklogPort&) = delete;

    quint16 port() const { return _port; }

    static quint16 closedPort();

private:
    int _listener = -1;
    quint16 _port = 0;
    QTcpSocket _filler;
};

#endif // FULLBACKLOGPORT_H
