/*
 * Sends one HTTP request at a time over a single kept socket and blocks until the response header
 * is in. The path runs from send(), which builds the whole request as one buffer, through
 * isReusable() or connectTo() to exchange(), which writes it and parses the header, and on to
 * finishAnswer(), which decides whether the socket can serve the next request. All waiting goes
 * through waitFor(), where time-outs, closes and the controller are judged. The socket, _host and
 * _port change together: connectTo() sets them, dropConnection() clears them. Methods that use the
 * socket need connectTo() or isReusable() to have succeeded first.
 */
#include "base/storage/tarnhttpclient.h"

#include "platform/net/jivprogresscontroller.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int sliceMilliseconds = 20;
// Longest response header accepted; an image server's are a few hundred bytes.
constexpr qsizetype maxHeaderBytes = 65536;
// Longest response body read (and dropped) to keep the connection for the next request;
// a longer one costs a new connection instead.
constexpr qint64 maxDrainedBodyBytes = 65536;

// Its size is also used to step over the separator, so that what follows counts as body or as the
// next header.
const QByteArray headerEnd("\r\n\r\n");

QByteArray requestTarget(const QUrl& url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return target;
}

QByteArray hostField(const QUrl& url)
{
    // QUrl::host() returns an IPv6 address without its brackets; they are put back here, or its
    // colons could not be told from the one before the port.
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    return host;
}

// The value of a field of a response header (status line, fields, no final empty line).
QByteArray fieldValue(const QByteArray& header, const QByteArray& name)
{
    // Splitting at the line feed leaves a carriage return at each line's end, which trimmed()
    // removes. Index 0 is the status line. The first matching field wins, and a missing field
    // looks the same as an empty one.
    const QList<QByteArray> lines = header.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

// The status of a status line "HTTP/1.x nnn reason"; 0 when the header has none.
int statusCode(const QByteArray& header)
{
    const QByteArray line = header.left(header.indexOf("\r\n"));
    // "HTTP/1.1 204" is the shortest form accepted: 12 characters, the space at index 8 and the
    // code at 9 to 11.
    if (!line.startsWith("HTTP/1.") || line.size() < 12 || line.at(8) != ' ')
        return 0;
    bool ok = false;
    const int status = line.mid(9, 3).toInt(&ok);
    return ok && status >= 100 ? status : 0;
}

bool sameName(const QString& name, const char* other)
{
    return name.compare(QLatin1String(other), Qt::CaseInsensitive) == 0;
}

} // namespace

// Constructor and destructor are defined here because the header only declares QTcpSocket, and the
// unique_ptr needs the complete type to delete it.
TarnHttpClient::TarnHttpClient() = default;

TarnHttpClient::~TarnHttpClient()
{
    dropConnection();
}

TarnHttpClient::Response TarnHttpClient::send(const QByteArray& method, const QString& uri, const JivMimeHeader& header,
                                              const QByteArray& body)
{
    Response response;
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        response.error = QStringLiteral("not an HTTP address");
        return response;
    }
    if (!header.isWellFormed()) {
        response.error = QStringLiteral("malformed request header");
        return response;
    }
    // Asked before any network work, so a deadline that has already passed opens no connection.
    if (_controller && !_controller->canContinue(0.0)) {
        response.error = QStringLiteral("cancelled");
        return response;
    }

    QByteArray request = method + ' ' + requestTarget(url) + " HTTP/1.1\r\nHost: " + hostField(url) + "\r\n";
    for (const JivMimeHeader::Field& field : header.fields()) {
        if (sameName(field.first, "Host") || sameName(field.first, "Content-Length"))
            continue;
        request += field.first.toLatin1() + ": " + field.second.toLatin1() + "\r\n";
    }
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    request += body;

    const QString host = url.host();
    // The default port is used for connecting only; hostField() adds a port just when the URL
    // names one.
    const quint16 port = quint16(url.port(80));
    // The second pass is reached only after a reused connection closed unanswered. exchange() has
    // dropped that socket by then, so this pass connects anew and returns whatever comes of it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool reused = isReusable(host, port);
        if (!reused && !connectTo(host, port, &response))
            return response;
        const Outcome outcome = exchange(request, &response);
        // A server may close an idle connection just as a request goes out on it; the
        // request then never reached it, and a new connection takes it.
        if (outcome == Outcome::ClosedUnanswered && reused) {
            // Clears the error text of the first attempt, which would otherwise stay in a
            // successful response.
            response = Response();
            continue;
        }
        return response;
    }
    return response;
}

// Answering false has a side effect: a connection that does not fit or is no longer usable is
// dropped.
bool TarnHttpClient::isReusable(const QString& host, quint16 port)
{
    if (!_socket)
        return false;
    if (_host == host && _port == port && _socket->state() == QAbstractSocket::ConnectedState) {
        // Takes notice of a close, or of bytes that no request asked for.
        _socket->waitForReadyRead(0);
        // Bytes left waiting here would be read as the start of the next response's header.
        if (_socket->state() == QAbstractSocket::ConnectedState && _socket->bytesAvailable() == 0)
            return true;
    }
    dropConnection();
    return false;
}

bool TarnHttpClient::connectTo(const QString& host, quint16 port, Response* response)
{
    dropConnection();
    _socket = std::make_unique<QTcpSocket>();
    _socket->setProxy(QNetworkProxy::NoProxy);
    _socket->connectToHost(host, port);
    QTcpSocket* socket = _socket.get();
    // Without a progress function the connect has one fixed deadline, and the controller is given
    // -1 as its fraction.
    const Wait result =
        waitFor([socket] { return socket->state() == QAbstractSocket::ConnectedState; }, _connectTimeout, nullptr, 0);
    if (result != Wait::Done) {
        if (result == Wait::TimedOut)
            response->error = QStringLiteral("no connection within %1 ms").arg(_connectTimeout);
        else if (result == Wait::Cancelled)
            response->error = QStringLiteral("cancelled");
        else
            response->error = socket->errorString();
        dropConnection();
        return false;
    }
    // The request's last segment must not wait for the acknowledgement of the one before,
    // which the server delays: that costs tens of milliseconds per image.
    _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Recorded only once connected, so isReusable() cannot match a failed attempt.
    _host = host;
    _port = port;
    return true;
}

TarnHttpClient::Outcome TarnHttpClient::exchange(const QByteArray& request, Response* response)
{
    QTcpSocket* socket = _socket.get();
    // Callers pass the finished text, so socket->errorString() is read before dropConnection()
    // destroys the socket.
    auto fail = [this, response](const QString& error) {
        response->error = error;
        dropConnection();
        return Outcome::Failed;
    };

    const qint64 total = request.size();
    if (socket->write(request) != total)
        return fail(socket->errorString());
    // write() only fills the socket's buffer; the bytes go out during this wait. With 1000 bytes
    // in total and 250 still buffered, progress is 750 and the controller sees 0.75.
    Wait result = waitFor([socket] { return socket->bytesToWrite() == 0; }, _connectTimeout,
                          [socket, total] { return total - socket->bytesToWrite(); }, total);
    if (result == Wait::Closed) {
        response->error = socket->errorString();
        dropConnection();
        return Outcome::ClosedUnanswered;
    }
    if (result == Wait::TimedOut)
        return fail(QStringLiteral("request not sent within %1 ms").arg(_connectTimeout));
    if (result == Wait::Cancelled)
        return fail(QStringLiteral("cancelled"));

    QByteArray received;
    qsizetype end = -1;
    int status = 0;
    for (;;) {
        // waitFor() calls this before it first sleeps, so a final header that arrived together
        // with an interim one is found without waiting for more bytes.
        auto headerDone = [&] {
            received += socket->readAll();
            end = received.indexOf(headerEnd);
            // Too many bytes without an empty line also end the wait; end is then still -1, which
            // is how the case is recognised below.
            return end >= 0 || received.size() > maxHeaderBytes;
        };
        result = waitFor(headerDone, _responseTimeout, [&] { return qint64(received.size()); }, 0);
        if (result == Wait::Closed) {
            if (received.isEmpty()) {
                response->error = socket->errorString();
                dropConnection();
                return Outcome::ClosedUnanswered;
            }
            return fail(QStringLiteral("connection closed within the response header"));
        }
        if (result == Wait::TimedOut)
            return fail(QStringLiteral("no response within %1 ms").arg(_responseTimeout));
        if (result == Wait::Cancelled)
            return fail(QStringLiteral("cancelled"));
        if (end < 0)
            return fail(QStringLiteral("response header too long"));
        status = statusCode(received);
        if (status == 0)
            return fail(QStringLiteral("not an HTTP response"));
        if (status >= 200)
            break;
        // An interim answer ("100 Continue" and the like): the real one follows.
        received.remove(0, end + headerEnd.size());
    }

    // Set before the body is dealt with: a time-out or cancellation in finishAnswer() costs the
    // connection, not the answer.
    response->received = true;
    response->status = status;
    // The last argument is how much of the body came along with the header: 150 bytes received
    // with end at 120 leave 150 - 120 - 4 = 26.
    finishAnswer(received.left(end), status, received.size() - end - headerEnd.size());
    return Outcome::Answered;
}

// On return the connection is either dropped or has nothing of this answer left to read, which the
// next exchange() relies on.
void TarnHttpClient::finishAnswer(const QByteArray& header, int status, qint64 bodyBytesRead)
{
    const QByteArray connection = fieldValue(header, "Connection").toLower();
    const bool oldVersion = header.startsWith("HTTP/1.0");
    // HTTP/1.0 closes after each answer unless keep-alive is stated; HTTP/1.1 keeps the connection
    // open unless close is stated.
    if (connection.contains("close") || (oldVersion && !connection.contains("keep-alive"))) {
        dropConnection();
        return;
    }
    if (status == 204 || status == 304)
        return; // no body
    // Chunked and similar bodies do not end at a plain byte count, and no decoder exists here to
    // find their end.
    if (!fieldValue(header, "Transfer-Encoding").isEmpty()) {
        dropConnection();
        return;
    }
    bool known = false;
    const qint64 length = fieldValue(header, "Content-Length").toLongLong(&known);
    // A missing or unreadable length leaves known false. More body bytes than announced mean that
    // the stream is out of step.
    if (!known || length < 0 || length > maxDrainedBodyBytes || bodyBytesRead > length) {
        dropConnection();
        return;
    }
    QTcpSocket* socket = _socket.get();
    qint64 read = bodyBytesRead;
    const Wait result = waitFor(
        [&] {
            // Reads no further than the announced length, so surplus bytes stay in the socket for
            // the check after the wait.
            read += socket->read(length - read).size();
            return read == length;
        },
        _responseTimeout, [&] { return read; }, length);
    if (result != Wait::Done || socket->bytesAvailable() > 0)
        dropConnection();
}

// Needs a socket. The order of the tests matters: done() comes first, so an answer whose last
// bytes arrive together with the close still counts as Done.
TarnHttpClient::Wait TarnHttpClient::waitFor(const std::function<bool()>& done, int timeout,
                                             const std::function<qint64()>& progress, qint64 total)
{
    QEventLoop loop;
    // Wakes the wait at least once per slice, so that the controller and the time-out are
    // looked at while the socket is silent.
    QTimer tick;
    tick.start(sliceMilliseconds);
    QDeadlineTimer deadline(timeout);
    qint64 seen = progress ? progress() : 0;
    while (!done()) {
        if (_socket->state() == QAbstractSocket::UnconnectedState)
            return Wait::Closed;
        // Uses the count from the previous pass; -1 tells the controller that the size is unknown.
        const double fraction = total > 0 ? double(seen) / double(total) : -1.0;
        if (_controller && !_controller->canContinue(fraction))
            return Wait::Cancelled;
        if (progress) {
            const qint64 now = progress();
            if (now != seen) {
                seen = now;
                deadline.setRemainingTime(timeout);
            }
        }
        // Tested after the progress check, so bytes that moved during the last slice extend the
        // wait instead of timing out.
        if (deadline.hasExpired())
            return Wait::TimedOut;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return Wait::Done;
}

// abort() closes at once and discards unsent data. Raw socket pointers held by callers dangle
// afterwards. Without a socket only the host and port are reset.
void TarnHttpClient::dropConnection()
{
    if (_socket) {
        _socket->abort();
        _socket.reset();
    }
    _host.clear();
    _port = 0;
}
