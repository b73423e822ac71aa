/*
 * The constructor binds the listener to a port the kernel picks and only then starts the thread,
 * which accepts clients in serve() until the destructor raises the atomic stop flag.
 */
#include "tests/support/bannerserver.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

BannerServer::BannerServer(const QByteArray& banner) : _banner(banner)
{
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (_listener >= 0 && ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::listen(_listener, 16) == 0 && ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        _port = ntohs(address.sin_port);
    // Started last, so that the thread finds the listener and the banner in place.
    _thread = std::thread([this] { serve(); });
}

BannerServer::~BannerServer()
{
    _stop = true;
    // The thread still polls the listener, so that is closed only after the join; serve() closes
    // its clients itself.
    _thread.join();
    if (_listener >= 0)
        ::close(_listener);
}

void BannerServer::serve()
{
    QList<int> clients;
    while (!_stop) {
        // A short poll, so that the destructor is never kept waiting long.
        pollfd wait{_listener, POLLIN, 0};
        // With no listener (-1) poll() ignores the entry and times out, so the loop idles until
        // the stop.
        if (::poll(&wait, 1, 50) <= 0 || !(wait.revents & POLLIN))
            continue;
        const int client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // Small enough for the socket's buffer: one send writes it whole.
        if (::send(client, _banner.constData(), size_t(_banner.size()), MSG_NOSIGNAL) < 0) {
            ::close(client);
            continue;
        }
        clients.append(client);
    }
    for (int client : std::as_const(clients))
        ::close(client);
}
