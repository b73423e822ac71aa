/*
 * Carries requests from calling threads to a server over one socket that lives in an I/O thread,
 * and brings the replies back. Callers append encoded frames to _outgoing and post flush() to the
 * mailbox; flush() connects again if need be and writes them. readSocket() decodes what arrives,
 * and dispatch() matches replies to callers through the request ids in _pending. The state shared
 * between the threads is guarded by _mutex; the socket and the reader are used in the I/O thread
 * without it.
 */
#include "platform/remote/jivremotechannel.h"

#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "platform/core/jiviothread.h"
#include "platform/remote/jivremoteframereader.h"
#include "platform/remote/jivremoteobject.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

JivRemoteChannel::JivRemoteChannel(const QString& host, quint16 port, JivRemoteObject* failures)
    : _host(host), _port(port), _failures(failures)
{
}

JivRemoteChannel::~JivRemoteChannel()
{
    close();
}

QString JivRemoteChannel::peerName() const
{
    return QStringLiteral("%1:%2").arg(_host).arg(_port);
}

void JivRemoteChannel::open()
{
    _thread = new JivIoThread;
    _thread->setObjectName(QStringLiteral("JivRemoteChannel"));
    // Moved first, so that the socket connectSocket() makes as a child, and the slots it connects,
    // belong to the new thread.
    moveToThread(_thread);
    QString error;
    bool connected = false;
    // The locals are captured by reference and read right after, which relies on start() returning
    // only once the function has run.
    _thread->start([this, &error, &connected] { connected = connectSocket(&error); });
    if (!connected) {
        close();
        throw JivException(QStringLiteral("Cannot connect to %1: %2").arg(peerName(), error),
                           QStringLiteral("JivRemoteChannel"));
    }
}

void JivRemoteChannel::close()
{
    if (!_thread)
        return;
    {
        // Set before the thread ends: from here addPending() refuses calls, ensureConnected() no
        // longer connects, and fail() neither counts nor logs the intended end.
        QMutexLocker lock(&_mutex);
        _closed = true;
    }
    _thread->finish([this] {
        fail(QString());
        delete _socket;
        _socket = nullptr;
        // Back to no thread, so the owner may delete the channel after the join.
        moveToThread(nullptr);
    });
    delete _thread;
    _thread = nullptr;
}

bool JivRemoteChannel::isConnected() const
{
    QMutexLocker lock(&_mutex);
    return _connected;
}

bool JivRemoteChannel::connectSocket(QString* error)
{
    delete _socket;
    _socket = new QTcpSocket(this);
    // A new reader drops the half frame a lost connection may have left, so the new stream is read
    // from its beginning.
    _reader = std::make_unique<JivRemoteFrameReader>(maxFrameBytes);
    _socket->connectToHost(_host, _port);
    if (!_socket->waitForConnected(connectTimeoutMilliseconds)) {
        *error = _socket->errorString();
        _socket->deleteLater();
        _socket = nullptr;
        return false;
    }
    _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Connected only after the wait has succeeded, so a failed attempt is reported through error
    // and not through fail() as well.
    connect(_socket, &QTcpSocket::readyRead, this, &JivRemoteChannel::readSocket);
    connect(_socket, &QTcpSocket::disconnected, this, [this] { fail(QStringLiteral("the server closed the connection")); });
    connect(_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (_socket)
            fail(_socket->errorString());
    });
    QMutexLocker lock(&_mutex);
    _connected = true;
    return true;
}

void JivRemoteChannel::ensureConnected()
{
    {
        QMutexLocker lock(&_mutex);
        if (_connected || _closed)
            return;
    }
    if (!_failures->mayRetry())
        return;
    QString error;
    if (!connectSocket(&error)) {
        _failures->countFailure();
        jivLog(jivRemoteLogModule, QtWarningMsg, "Cannot connect again to %s: %s", qPrintable(peerName()), qPrintable(error));
        return;
    }
    if (_reconnectHandler)
        _reconnectHandler();
}

std::shared_ptr<JivRemoteChannel::Pending> JivRemoteChannel::addPending(JivRemoteMessage& request)
{
    auto pending = std::make_shared<Pending>();
    QMutexLocker lock(&_mutex);
    // A lost connection does not refuse the call while a retry is allowed, as flush() connects
    // again before it writes.
    if (_closed || (!_connected && !_failures->mayRetry()))
        throw JivException(QStringLiteral("The connection to %1 has failed.").arg(peerName()), QStringLiteral("JivRemoteChannel"));
    request.id = ++_nextId;
    // Id 0 is what post() sends, which has no caller waiting. When the counter wraps from
    // 4294967295 to 0, 1 is taken instead.
    if (request.id == 0)
        request.id = ++_nextId;
    _pending.insert(request.id, pending);
    return pending;
}

JivRemoteMessage JivRemoteChannel::call(JivRemoteMessage request, int timeoutMilliseconds)
{
    auto pending = addPending(request);
    const QByteArray frame = request.encodeFrame();
    // The time runs from here, so a reconnection in flush() and the sending count against it.
    QDeadlineTimer deadline(timeoutMilliseconds);
    QMutexLocker lock(&_mutex);
    _outgoing.append(frame);
    if (!_flushScheduled) {
        _flushScheduled = true;
        _mailbox.post([this] { flush(); });
    }
    const auto until = deadline.deadline<std::chrono::steady_clock>();
    // notify_all() wakes every waiting call, so each goes back to waiting until its own entry is
    // done or the deadline has passed.
    while (!pending->done && _replied.wait_until(_mutex, until) == std::cv_status::no_timeout) {
    }
    lock.unlock();
    return finish(request.id, pending, !pending->done, timeoutMilliseconds);
}

JivRemoteMessage JivRemoteChannel::finish(quint32 id, const std::shared_ptr<Pending>& pending, bool timedOut,
                                          int timeoutMilliseconds)
{
    {
        QMutexLocker lock(&_mutex);
        // Removed whatever the outcome, so dispatch() finds no entry for a late reply; the shared
        // pointer keeps the result readable here.
        _pending.remove(id);
    }
    if (timedOut) {
        _failures->countFailure();
        jivLog(jivRemoteLogModule, QtWarningMsg, "No reply from %s within %d ms.", qPrintable(peerName()),
              timeoutMilliseconds);
        throw JivException(QStringLiteral("No reply from %1.").arg(peerName()), QStringLiteral("JivRemoteChannel"));
    }
    if (pending->failed)
        throw JivException(pending->error, QStringLiteral("JivRemoteChannel"));
    return pending->reply;
}

void JivRemoteChannel::post(JivRemoteMessage request)
{
    request.id = 0;
    const QByteArray frame = request.encodeFrame();
    QMutexLocker lock(&_mutex);
    if (_closed)
        return;
    _outgoing.append(frame);
    if (!_flushScheduled) {
        _flushScheduled = true;
        _mailbox.post([this] { flush(); });
    }
}

void JivRemoteChannel::flush()
{
    ensureConnected();
    QList<QByteArray> frames;
    {
        QMutexLocker lock(&_mutex);
        // Cleared under the same lock as the swap: a frame is either taken now, or its caller
        // finds the flag down and posts another flush().
        _flushScheduled = false;
        if (!_connected) {
            // Nothing can leave: the waiting calls learn it now rather than at their time-out.
            lock.unlock();
            fail(QString());
            return;
        }
        frames.swap(_outgoing);
    }
    for (const QByteArray& frame : frames)
        _socket->write(frame);
}

void JivRemoteChannel::readSocket()
{
    if (!_socket)
        return;
    _reader->append(_socket->readAll());
    try {
        // A message of its own for each frame: a signal's is handed on whole, and this
        // thread keeps no share of its values.
        JivRemoteMessage message;
        while (_socket && _reader->next(message)) {
            dispatch(std::move(message));
            message = JivRemoteMessage();
        }
    } catch (const JivException& e) {
        fail(QStringLiteral("%1 sent what cannot be read: %2").arg(peerName(), e.message()));
    }
}

void JivRemoteChannel::dispatch(JivRemoteMessage message)
{
    if (message.kind == JivRemoteMessage::Signal) {
        if (_signalHandler)
            _signalHandler(std::move(message));
        return;
    }
    // The exception ends in the catch of readSocket(), which closes the connection.
    if (message.kind != JivRemoteMessage::Reply && message.kind != JivRemoteMessage::Error)
        throw JivException(QStringLiteral("a request from the server"));
    QMutexLocker lock(&_mutex);
    // A reply after its time-out has nobody waiting: dropped.
    const auto it = _pending.constFind(message.id);
    if (it == _pending.constEnd())
        return;
    Pending& pending = **it;
    pending.done = true;
    pending.failed = message.kind == JivRemoteMessage::Error;
    pending.error = message.text;
    pending.reply = message;
    _replied.notify_all();
}

// Closes the socket, drops the queued frames and wakes the waiting calls with an error. When
// errorOccurred and disconnected report the same loss, it is counted once: the first call cuts the
// socket's signals and clears _connected.
void JivRemoteChannel::fail(const QString& why)
{
    const bool wasConnected = isConnected();
    if (_socket) {
        QTcpSocket* socket = _socket;
        _socket = nullptr;
        // The signals are cut before abort(), which could otherwise emit disconnected and re-enter
        // fail(). deleteLater() is needed because this can run inside a slot called by the socket
        // itself.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    QMutexLocker lock(&_mutex);
    _connected = false;
    _outgoing.clear();
    const QString error = why.isEmpty() ? QStringLiteral("The connection to %1 has failed.").arg(peerName())
                                        : QStringLiteral("The connection to %1 has failed: %2").arg(peerName(), why);
    for (const auto& pending : std::as_const(_pending)) {
        if (pending->done)
            continue;
        pending->done = true;
        pending->failed = true;
        pending->error = error;
    }
    _replied.notify_all();
    if (wasConnected && !_closed) {
        _failures->countFailure();
        lock.unlock();
        jivLog(jivRemoteLogModule, QtWarningMsg, "%s", qPrintable(error));
    }
}
