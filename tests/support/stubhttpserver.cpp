/*
 * Serves connections one at a time on its own thread. serve() polls the listener and gives each
 * accepted socket to handle(), which reads the request, records it, wakes waitForRequests() and
 * only then takes an answer from nextAnswer(). Waits are cut into slices of about 20 ms, so that
 * the thread soon notices _stopping, the flag by which the destructor ends it. While one answer
 * hangs or is delayed, further clients wait in the listen queue.
 */
#include "tests/support/stubhttpserver.h"

#include <QDeadlineTimer>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int pollMilliseconds = 20;
// A request that has not arrived whole after this long is dropped.
constexpr int readTimeoutMilliseconds = 10000;

} // namespace

QByteArray StubHttpServer::Request::headerValue(const QByteArray& name) const
{
    // The first of several equal names wins. An absent field and an empty one both give an empty
    // array.
    for (const auto& field : header)
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    return QByteArray();
}

StubHttpServer::StubHttpServer(Answer defaultAnswer)
    : _default(defaultAnswer)
{
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() below reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(_listener, 16) != 0
        || ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        qFatal("StubHttpServer: cannot listen on a loopback port");
    }
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] { serve(_listener); });
}

StubHttpServer::~StubHttpServer()
{
    // The order matters: the flag ends the loops, join() waits until the thread has left them, and
    // only then may the listener be closed, since its number could be reused while still being
    // polled.
    _stopping = true;
    _thread.join();
    ::close(_listener);
}

QString StubHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(_port).arg(path);
}

void StubHttpServer::script(const QList<Answer>& answers)
{
    std::lock_guard lock(_mutex);
    // Appended, so answers not yet used still come first.
    _script += answers;
}

void StubHttpServer::setDefaultAnswer(Answer answer)
{
    std::lock_guard lock(_mutex);
    _default = answer;
}

QList<StubHttpServer::Request> StubHttpServer::requests() const
{
    std::lock_guard lock(_mutex);
    return _requests;
}

bool StubHttpServer::waitForRequests(int count, int milliseconds) const
{
    std::unique_lock lock(_mutex);
    // The condition is tested before the first wait too, so earlier requests count. count is a
    // total since construction, as _requests only grows.
    return _arrived.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return _requests.size() >= count; });
}

StubHttpServer::Answer StubHttpServer::nextAnswer()
{
    std::lock_guard lock(_mutex);
    return _script.isEmpty() ? _default : _script.takeFirst();
}

bool StubHttpServer::pause(int milliseconds)
{
    // A delay of 50 ms is slept as about 20, 20 and 10 ms, with a look at _stopping before each. A
    // delay of 0 skips the loop.
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        if (_stopping)
            return false;
        ::usleep(1000 * std::min<qint64>(pollMilliseconds, std::max<qint64>(1, deadline.remainingTime())));
    }
    return !_stopping;
}

void StubHttpServer::serve(int listener)
{
    while (!_stopping) {
        pollfd entry{listener, POLLIN, 0};
        // A timeout (0) and an error such as an interrupted call (-1) both just lead back to the
        // check of _stopping.
        if (::poll(&entry, 1, pollMilliseconds) <= 0)
            continue;
        const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        handle(socket);
        ::close(socket);
    }
}

void StubHttpServer::handle(int socket)
{
    QByteArray received;
    qsizetype headerEnd = -1;
    qsizetype contentLength = 0;
    QDeadlineTimer deadline(readTimeoutMilliseconds);
    Request request;
    // Reads until the header and the body announced by Content-Length are complete.
    while (!_stopping && !deadline.hasExpired()) {
        // The 4 is the length of the blank line's "\r\n\r\n". With headerEnd 60 and a
        // Content-Length of 10 the request is whole at 74 bytes.
        if (headerEnd >= 0 && received.size() >= headerEnd + 4 + contentLength)
            break;
        pollfd entry{socket, POLLIN, 0};
        if (::poll(&entry, 1, pollMilliseconds) <= 0)
            continue;
        char buffer[65536];
        const ssize_t count = ::recv(socket, buffer, sizeof(buffer), 0);
        if (count <= 0)
            return; // the client went away before its request was complete
        received.append(buffer, count);
        // Searches everything received so far, since TCP may split the separator between two
        // reads. The header is parsed once, when it is first complete.
        if (headerEnd < 0 && (headerEnd = received.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = received.left(headerEnd).split('\n');
            // trimmed() removes the '\r' left by splitting at '\n'. value() gives an empty array
            // for a missing word, so a malformed request line leaves method or path empty.
            const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
            request.method = words.value(0);
            request.path = words.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.header.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
            }
            // Without the field this is 0, and the request ends with its header.
            contentLength = request.headerValue("Content-Length").toLongLong();
        }
    }
    // An incomplete request is neither recorded nor does it use up an answer of the script.
    if (headerEnd < 0 || received.size() < headerEnd + 4 + contentLength)
        return;
    request.body = received.mid(headerEnd + 4, contentLength);
    {
        // Held for this block only, because nextAnswer() locks the same mutex, which is not
        // recursive. Recording comes before answering, so a test can wait for a request that then
        // hangs.
        std::lock_guard lock(_mutex);
        _requests.append(request);
        _arrived.notify_all();
    }

    const Answer answer = nextAnswer();
    if (answer.hang) {
        // Holds the connection without a word until the client closes it or we stop.
        while (!_stopping) {
            pollfd entry{socket, POLLIN, 0};
            if (::poll(&entry, 1, pollMilliseconds) > 0) {
                char buffer[256];
                if (::recv(socket, buffer, sizeof(buffer), 0) <= 0)
                    return;
            }
        }
        return;
    }
    if (!pause(answer.delayMilliseconds))
        return;
    // Sent with MSG_NOSIGNAL, as writing to a client that has gone would otherwise raise SIGPIPE
    // and end the test process.
    const QByteArray response = !answer.raw.isEmpty()
                                    ? answer.raw
                                    : "HTTP/1.1 " + QByteArray::number(answer.status)
                                          + " Stub\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    ::send(socket, response.constData(), size_t(response.size()), MSG_NOSIGNAL);
}
