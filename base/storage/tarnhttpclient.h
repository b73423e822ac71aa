/*
 * TarnHttpClient: blocking HTTP/1.1 requests with time-outs for the image store's worker
 * thread (MKCOL, PUT and DELETE against a WebDAV image server).
 *
 * Concept: send() performs one request and returns when its response header has arrived,
 * or when the request has failed. A request fails without response when the address is
 * not an "http://" URL with a host, when the connection cannot be made, when connecting
 * takes longer than connectTimeout(), when sending stalls for connectTimeout() without a
 * byte going out, when the response does not begin within responseTimeout() of the last
 * byte sent, and when the progress controller answers false. The controller is asked
 * every 20 ms during the whole request, the connect and the wait for the response
 * included, so that a deadline of the owner cuts any of them short. Redirects are not
 * followed (a 3xx status is returned as it is), interim 1xx answers are skipped, and no
 * proxy is used: the image server is addressed directly.
 *
 * Every request carries "Host" and a "Content-Length" of its body (0 for none; one given
 * by the caller is replaced). The response body is read and dropped when it is short and
 * announced by its length; otherwise the connection is closed after the header.
 *
 * Connections: one socket, kept open between requests to the same host and port and
 * reused, with Nagle's algorithm off so that a request's last segment does not wait for
 * the server's delayed acknowledgement. A reused connection that the server has closed
 * meanwhile is replaced, and its request sent once more on a new connection, when no
 * byte of an answer had come.
 *
 * Life cycle and threads: the client and its socket belong to the thread that uses them;
 * send() runs the thread's event dispatcher while it waits, so the thread needs no event
 * loop of its own.
 */
#ifndef TARNHTTPCLIENT_H
#define TARNHTTPCLIENT_H

#include "platform/net/jivmimeheader.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class JivProgressController;
class QTcpSocket;

class TarnHttpClient
{
public:
    struct Response
    {
        // True when a response header arrived; status is then its status code.
        bool received = false;
        int status = 0;
        // Why no response came (for diagnostics).
        QString error;
    };

    static constexpr int defaultConnectTimeout = 10000;
    static constexpr int defaultResponseTimeout = 10000;

    TarnHttpClient();
    ~TarnHttpClient();
    TarnHttpClient(const TarnHttpClient&) = delete;
    TarnHttpClient& operator=(const TarnHttpClient&) = delete;

    int connectTimeout() const { return _connectTimeout; }
    void setConnectTimeout(int milliseconds) { _connectTimeout = milliseconds; }
    int responseTimeout() const { return _responseTimeout; }
    void setResponseTimeout(int milliseconds) { _responseTimeout = milliseconds; }

    // Asked during every request; null for none. Not owned.
    void setController(const JivProgressController* controller) { _controller = controller; }

    // One request with the given header fields and body; a header that is not well formed
    // is not sent (no response).
    Response send(const QByteArray& method, const QString& uri, const JivMimeHeader& header = JivMimeHeader(),
                  const QByteArray& body = QByteArray());

private:
    enum class Outcome { Answered, Failed, ClosedUnanswered };
    enum class Wait { Done, Closed, Cancelled, TimedOut };

    bool isReusable(const QString& host, quint16 port);
    bool connectTo(const QString& host, quint16 port, Response* response);
    Outcome exchange(const QByteArray& request, Response* response);
    // Reads and drops the body of an answer whose header is header, or closes the
    // connection when that is simpler or the server asks for it.
    void finishAnswer(const QByteArray& header, int status, qint64 bodyBytesRead);
    // Lets the socket work until done() holds, the connection closes, the controller says
    // stop or timeout ms pass; the time starts again whenever progress() changes. total
    // is the size of the transfer that progress() counts (0 when unknown).
    Wait waitFor(const std::function<bool()>& done, int timeout, const std::function<qint64()>& progress, qint64 total);
    void dropConnection();

    std::unique_ptr<QTcpSocket> _socket;
    QString _host;
    quint16 _port = 0;
    const JivProgressController* _controller = nullptr;
    int _connectTimeout = defaultConnectTimeout;
    int _responseTimeout = defaultResponseTimeout;
};

#endif // TARNHTTPCLIENT_H
