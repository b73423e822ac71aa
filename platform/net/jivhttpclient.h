/*
 * JivHttpClient: blocking HTTP/1.1 requests on libcurl, for the platform's network file
 * access and the image store's worker thread (GET, PUT, MKCOL, DELETE, any method).
 *
 * Concept: send() performs one request and returns when the response is complete or
 * the request has failed; Response tells which, and why (failure, error). A request
 * fails when the address is not an "http://" or "https://" URL with a host, when a
 * header field is not well formed, when the connection cannot be made within
 * connectTimeout(), when sending stalls for connectTimeout(), when nothing of the
 * response comes for responseTimeout() after the last byte sent (or between two parts of
 * it), and when the progress controller answers false. The controller is asked before
 * the request and every 20 ms during it, the connect and the wait for the answer
 * included, so that a deadline of the owner cuts any of them short.
 *
 * Protocol: redirects are not followed (a 3xx status is returned as it is); interim 1xx
 * answers are skipped; chunked and length-delimited bodies and bodies up to the close
 * are read; every request with a body, even an empty one, carries its
 * "Content-Length" (a "Host" or "Content-Length" field of the caller is replaced), and
 * none asks for "100-continue". Proxies come from the environment (http_proxy,
 * https_proxy, no_proxy) as with other command line clients; loopback addresses never
 * go through a proxy. "https" verifies the peer against the system's certificates.
 *
 * Bodies: with maxBodyBytes() < 0 (the default) the response body is read and dropped;
 * 0 keeps all of it; a positive limit keeps it and fails the request (TooLarge) as soon
 * as the announced length, a chunk size or the bytes received pass the limit.
 *
 * Connections: kept open between requests and reused (keep-alive); Nagle's algorithm is
 * off, so that a request's last segment does not wait for the server's delayed
 * acknowledgement. A reused connection that the server closed meanwhile is replaced and
 * the request sent again on a new one.
 *
 * Life cycle and threads: a client is used by one thread at a time and needs no event
 * loop; clients in different threads are independent.
 */
#ifndef JIVHTTPCLIENT_H
#define JIVHTTPCLIENT_H

#include "platform/net/jivmimeheader.h"
#include "platform/net/jivnetglobal.h"

#include <QByteArray>
#include <QString>
#include <memory>

class JivProgressController;

class JIVNET_EXPORT JivHttpClient
{
public:
    enum class Failure {
        None,
        BadRequest, // not an HTTP address, a malformed header field
        Connect,    // refused, unreachable, name not found
        TimedOut,   // connect or response time-out
        Lost,       // the connection failed or closed during the exchange
        NotHttp,    // the answer is not HTTP
        TooLarge,   // the body passes maxBodyBytes()
        Cancelled,  // the controller said stop
        Other
    };

    struct Response
    {
        // True when a final response header arrived; status, reason and header are its.
        bool received = false;
        int status = 0;
        QString reason;
        JivMimeHeader header;
        // The body, when the client keeps bodies.
        QByteArray body;
        Failure failure = Failure::None;
        // Why the request failed (for messages and diagnostics); empty when it did not.
        QString error;

        bool ok() const { return received && failure == Failure::None; }
        // A failure that another attempt later may overcome: no connection, a time-out, a
        // lost connection, or a server error (5xx).
        bool isTransient() const;
    };

    static constexpr int defaultConnectTimeout = 10000;
    static constexpr int defaultResponseTimeout = 10000;

    JivHttpClient();
    ~JivHttpClient();
    JivHttpClient(const JivHttpClient&) = delete;
    JivHttpClient& operator=(const JivHttpClient&) = delete;

    int connectTimeout() const { return _connectTimeout; }
    void setConnectTimeout(int milliseconds) { _connectTimeout = milliseconds; }
    int responseTimeout() const { return _responseTimeout; }
    void setResponseTimeout(int milliseconds) { _responseTimeout = milliseconds; }
    qint64 maxBodyBytes() const { return _maxBodyBytes; }
    void setMaxBodyBytes(qint64 bytes) { _maxBodyBytes = bytes; }

    // Connections opened so far (diagnostics, tests: keep-alive shows as few).
    qint64 connectionsMade() const { return _connectionsMade; }

    // Asked during every request; null for none. Not owned.
    void setController(const JivProgressController* controller) { _controller = controller; }

    Response send(const QByteArray& method, const QString& uri, const JivMimeHeader& header = JivMimeHeader(),
                  const QByteArray& body = QByteArray());

private:
    class Transfer;

    struct Handles;
    std::unique_ptr<Handles> _handles;
    const JivProgressController* _controller = nullptr;
    int _connectTimeout = defaultConnectTimeout;
    int _responseTimeout = defaultResponseTimeout;
    qint64 _maxBodyBytes = -1;
    qint64 _connectionsMade = 0;
};

#endif // JIVHTTPCLIENT_H
