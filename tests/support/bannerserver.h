/*
 * BannerServer: a loopback port where another protocol listens, one that speaks first (as
 * SSH or SMTP servers do): every connection is sent the banner at once and then held
 * open, unread, until the client goes or the server stops. What a client of the remote
 * objects meets when its address names the wrong service.
 *
 * Life cycle: the constructor listens (port() is valid at once) and starts the serving
 * thread; the destructor closes every connection and joins the thread.
 *
 * Thread safety: port() from any thread; one thread makes and deletes an object.
 */
#ifndef BANNERSERVER_H
#define BANNERSERVER_H

#include <QByteArray>
#include <atomic>
#include <thread>

class BannerServer
{
public:
    explicit BannerServer(const QByteArray& banner);
    ~BannerServer();
    BannerServer(const BannerServer&) = delete;
    BannerServer& operator=(const BannerServer&) = delete;

    quint16 port() const { return _port; }

private:
    void serve();

    QByteArray _banner;
    int _listener = -1;
    quint16 _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

#endif // BANNERSERVER_H
