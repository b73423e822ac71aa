/*
 * Carries one client's requests from its socket to the served objects and folders and brings the
 * answers back. readSocket() feeds the reader and passes each whole frame to handle(), which picks
 * an object or a folder by path. Object work is posted to the object's mailbox and returns through
 * finishRequest(), while file replies are written here. Ordinary replies and signals wait in
 * _queue, which pump() empties into the socket, but a file goes to the socket directly and holds
 * the queue back. Whatever lifts a reason to pause must end in readLater(), and code that may have
 * closed the connection must look at _closed before it goes on.
 */
#include "platform/remote/jivremoteserverconnection.h"

#include "platform/core/jivexception.h"
#include "platform/core/jivmailbox.h"
#include "platform/core/jivrefusal.h"
#include "platform/remote/jivremoteframereader.h"
#include "platform/remote/jivremotesendqueue.h"
#include "platform/remote/jivremotesignalrelay.h"
#include "platform/remote/jivremotevalue.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QFile>
#include <QTcpSocket>
#include <exception>

JivRemoteServerConnection::JivRemoteServerConnection(JivRemoteServer* server, quint64 id, QTcpSocket* socket)
    : _server(server),
      _id(id),
      _socket(socket),
      _log(QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()), server->_clientLines.get()),
      _reader(std::make_unique<JivRemoteFrameReader>(JivRemoteServer::maxRequestBytes)),
      _queue(std::make_shared<JivRemoteSendQueue>(server->_sendQueueBytes))
{
    // The connection owns the socket from here on, so the bare pointer stays good for as long as
    // the connection lives.
    _socket->setParent(this);
    _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // What waits unread stays in the kernel, where TCP holds the client back.
    _socket->setReadBufferSize(readChunkBytes);
    connect(_socket, &QTcpSocket::readyRead, this, [this] { readSocket(); });
    // Drained bytes count as progress for the idle limit and make room for pump(). That may take
    // the queue below pauseQueuedBytes, so reading gets its chance to resume afterwards.
    connect(_socket, &QTcpSocket::bytesWritten, this, [this] {
        _idleClock.restart();
        pump();
        readLater();
    });
    connect(_socket, &QTcpSocket::disconnected, this, [this] { closeConnection(QString()); });
    connect(_socket, &QTcpSocket::errorOccurred, this, [this] { closeConnection(QString()); });
    // Started at once, because a new client already owes its first request.
    _frameClock.start();
    _idleClock.start();
}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them.
JivRemoteServerConnection::~JivRemoteServerConnection() = default;

// May be called from deep inside pump(), handle() or a socket signal. It takes effect once, and
// the object itself lives on until the queued removal runs, so callers can still return through
// it. An empty reason, as when the client leaves, logs no closing line.
void JivRemoteServerConnection::closeConnection(const QString& why)
{
    if (_closed)
        return;
    _closed = true;
    if (!why.isEmpty())
        _log.closing(why);
    _log.finish();
    _file.reset();
    // Cut before abort(), which can emit disconnected() at once and would otherwise come back into
    // this object's handlers.
    _socket->disconnect(this);
    _socket->abort();
    // Later: this may run inside one of the socket's own signals.
    QMetaObject::invokeMethod(this, [server = _server, id = _id] { server->removeConnection(id); }, Qt::QueuedConnection);
}

// Fills the socket up to writeHighWater. A signal relay pushes from the emitting thread and does
// not look for an overflow itself, so one caused there is found here.
void JivRemoteServerConnection::pump()
{
    if (_closed)
        return;
    if (_queue->overflowed()) {
        closeConnection(QStringLiteral("it reads too slowly"));
        return;
    }
    // With 300 KiB still unsent in the socket, take() is offered 1024 - 300 = 724 KiB. _closed is
    // tested on each round because writeFile() can close the connection.
    while (!_closed && _socket->bytesToWrite() < writeHighWater) {
        // The head of the file's frame is already in the socket, so a queued frame written before
        // the last file byte would land inside the file's body.
        if (_file) {
            writeFile();
            continue;
        }
        const QList<QByteArray> frames = _queue->take(writeHighWater - _socket->bytesToWrite());
        if (frames.isEmpty())
            break;
        for (const QByteArray& frame : frames)
            _socket->write(frame);
    }
}

// Needs _file set and the socket below writeHighWater, as pump() ensures. A 2.5 MiB file meeting
// an empty socket gives a 1 MiB piece and leaves _fileLeft at 1.5 MiB; later pieces are as large
// as the room the socket has made. A file that grows meanwhile is still sent only to its announced
// size.
void JivRemoteServerConnection::writeFile()
{
    const qint64 wanted = qMin(_fileLeft, writeHighWater - _socket->bytesToWrite());
    const QByteArray piece = _file->read(wanted);
    if (piece.size() != wanted) {
        // The frame announced the size the file had when it was asked for: nothing else can
        // follow in step.
        closeConnection(QStringLiteral("the file \"%1\" could not be read whole: %2")
                            .arg(_file->fileName(), _file->error() != QFileDevice::NoError ? _file->errorString()
                                                                                 : QStringLiteral("it shrank")));
        return;
    }
    _socket->write(piece);
    _fileLeft -= wanted;
    if (_fileLeft == 0) {
        // Reset before readLater(), since mayRead() refuses while _file is set.
        _file.reset();
        readLater();
    }
}

void JivRemoteServerConnection::send(const JivRemoteMessage& message)
{
    if (_queue->push(message.encodeFrame(), false).result == JivRemoteSendQueue::Overflowed) {
        closeConnection(QStringLiteral("it reads too slowly"));
        return;
    }
    pump();
}

// Runs once for each job posted by runInObjectThread(), and so gives the slot back before anything
// else. Going from 8 requests in flight to 7 lets a paused connection read again, hence the
// readLater() at the end.
void JivRemoteServerConnection::finishRequest(const QByteArray& frame, const QString& failure)
{
    --_inFlight;
    if (_closed)
        return;
    if (!failure.isEmpty())
        _log.refused(QStringLiteral("a call failed: %1").arg(failure));
    if (!frame.isEmpty() && _queue->push(frame, false).result == JivRemoteSendQueue::Overflowed) {
        closeConnection(QStringLiteral("it reads too slowly"));
        return;
    }
    pump();
    readLater();
}

// Each pause has an event that ends it: writeFile() finishing the file, finishRequest() freeing a
// slot, or bytesWritten after the queue has drained. A new condition here needs such an event too,
// or the connection stops reading for good.
bool JivRemoteServerConnection::mayRead() const
{
    return !_closed && !_file && _inFlight < maxRequestsInFlight && _queue->queuedBytes() < pauseQueuedBytes;
}

// Resumes reading after a pause. readyRead does not come again for bytes that have already
// arrived, so without this call requests held in the reader or the socket would stay there.
// _readPosted keeps it to one posted call at a time.
void JivRemoteServerConnection::readLater()
{
    // Queued: this runs inside handle() and pump(), which readSocket() may be running.
    if (_readPosted || !mayRead() || (_reader->bufferedBytes() == 0 && _socket->bytesAvailable() == 0)) {
        // Even with nothing to read, a pause may just have begun or ended, which decides whether
        // the frame clock should run.
        updateFrameClock();
        return;
    }
    _readPosted = true;
    QMetaObject::invokeMethod(this, [this] { readSocket(); }, Qt::QueuedConnection);
}

void JivRemoteServerConnection::readSocket()
{
    // Cleared first, so that a readLater() made while this pass handles a request can post the
    // next one.
    _readPosted = false;
    if (_closed)
        return;
    try {
        JivRemoteMessage message;
        for (;;) {
            // Frames already buffered go first, and mayRead() is asked before each, because
            // handle() may fill the last slot, start a file or close the connection. Of ten
            // buffered Get requests for an object, eight are posted and two stay in the reader
            // until finishRequest() resumes reading.
            while (mayRead() && _reader->next(message)) {
                _frameClock.invalidate();   // the next frame has its own time
                _requested = true;
                _idleClock.restart();
                handle(message);
            }
            if (!mayRead() || _socket->bytesAvailable() <= 0)
                break;
            // One chunk at a time, with the whole frames taken out in between, so the reader does
            // not collect everything the client has sent.
            _reader->append(_socket->read(readChunkBytes));
        }
    } catch (const JivException& e) {
        closeConnection(e.message());
        return;
    }
    updateFrameClock();
}

// Once the first request has come, an empty reader means nothing is owed and only the idle clock
// counts; half a frame in the reader starts this one. A clock already running is left alone, so
// bytes that trickle in do not extend a frame's time.
void JivRemoteServerConnection::updateFrameClock()
{
    // The clock runs only while the server waits for the client, not while the client's
    // bytes wait for the server.
    const bool awaited = mayRead() && (!_requested || _reader->bufferedBytes() > 0);
    if (!awaited)
        _frameClock.invalidate();
    else if (!_frameClock.isValid())
        _frameClock.start();
}

qint64 JivRemoteServerConnection::stalledMilliseconds() const
{
    return !_closed && _frameClock.isValid() ? _frameClock.elapsed() : 0;
}

void JivRemoteServerConnection::checkTimes(int frameTimeoutMilliseconds, int idleTimeoutMilliseconds)
{
    if (_closed)
        return;
    if (stalledMilliseconds() > frameTimeoutMilliseconds) {
        closeConnection(_requested ? QStringLiteral("it did not complete a frame within %1 ms").arg(frameTimeoutMilliseconds)
                                   : QStringLiteral("it sent no request within %1 ms").arg(frameTimeoutMilliseconds));
        return;
    }
    // While a request is in flight the client is waiting for the server, so its silence is not
    // held against it.
    if (_inFlight > 0 || _idleClock.elapsed() <= idleTimeoutMilliseconds)
        return;
    // Unsent data closes even a subscriber, since bytesWritten would have restarted the idle clock
    // had the client taken any. With nothing waiting, a subscription is reason enough to stay.
    if (_file || _socket->bytesToWrite() > 0 || _queue->queuedBytes() > 0)
        closeConnection(QStringLiteral("it took nothing of what waits for it for %1 ms").arg(idleTimeoutMilliseconds));
    else if (_subscriptions.isEmpty())
        closeConnection(QStringLiteral("it sent nothing for %1 ms").arg(idleTimeoutMilliseconds));
}

void JivRemoteServerConnection::replyError(const JivRemoteMessage& request, const QString& text)
{
    // Id 0 marks a request that wants no answer, so the refusal goes to the log instead.
    if (request.id == 0) {
        _log.refused(text);
        return;
    }
    JivRemoteMessage reply;
    reply.kind = JivRemoteMessage::Error;
    reply.id = request.id;
    reply.text = text;
    send(reply);
}

// The exception for a message that is no request reaches readSocket() and ends the connection,
// whereas an unknown path only earns an error reply. Objects are looked up first, so an object's
// exact path wins over a folder that covers it.
void JivRemoteServerConnection::handle(const JivRemoteMessage& message)
{
    if (!JivRemoteMessage::isRequest(message.kind))
        throw JivException(QStringLiteral("a message that is no request"));
    const auto object = _server->_objects.find(message.path);
    if (object != _server->_objects.end()) {
        handleObjectRequest(*object, message);
        return;
    }
    if (const auto folder = _server->folderFor(message.path)) {
        handleFileRequest(folder->first, folder->second, message);
        return;
    }
    replyError(message, QStringLiteral("Nothing is served at \"%1\".").arg(QString::fromUtf8(message.path)));
}

// Called in the I/O thread; work runs wherever the mailbox runs its jobs, and must not touch the
// connection. The server pointer is used only inside the job posted back.
void JivRemoteServerConnection::runInObjectThread(JivMailbox* mailbox, const JivRemoteMessage& request,
                                                  std::function<JivRemoteMessage()> work)
{
    // The answer travels back by connection id: the connection may be gone by then. Every
    // request reports back, so that the connection counts what it has in flight.
    const JivMailbox::Sender back = _server->_mailbox->sender();
    JivRemoteServer* server = _server;
    const quint64 id = _id;
    const quint32 requestId = request.id;
    // Paired with the decrement in finishRequest(). A job that did not report back would keep its
    // slot, and eight of those would stop the reading.
    ++_inFlight;
    mailbox->post([back, server, id, requestId, work = std::move(work)] {
        JivRemoteMessage reply;
        try {
            reply = work();
            reply.kind = JivRemoteMessage::Reply;
        } catch (const JivException& e) {
            reply.kind = JivRemoteMessage::Error;
            reply.text = e.message();
        } catch (const std::exception& e) {
            reply.kind = JivRemoteMessage::Error;
            reply.text = QString::fromUtf8(e.what());
        }
        QByteArray frame;
        QString failure;
        // A request without an id gets no frame: success reports nothing, and a failure travels as
        // text for the log.
        if (requestId == 0) {
            if (reply.kind == JivRemoteMessage::Error)
                failure = reply.text;
        } else {
            reply.id = requestId;
            // An answer that cannot be encoded becomes an error under the same id, so the client
            // is not left waiting for it.
            try {
                frame = reply.encodeFrame();
            } catch (const JivException& e) {
                JivRemoteMessage error;
                error.kind = JivRemoteMessage::Error;
                error.id = requestId;
                error.text = e.message();
                frame = error.encodeFrame();
            }
        }
        // Runs in the I/O thread while the server listens; dropped once it has closed. The
        // answer moves: this thread keeps no reference to what the socket will send.
        back.post([server, id, frame = std::move(frame), failure = std::move(failure)] {
            server->finishRequest(id, frame, failure);
        });
    });
}

// Looks things up and checks them here through the meta-object, and leaves reading, writing and
// calling the object to posted jobs. Those jobs outlive this call, so they take copies of the
// filter, check and notice rather than a reference to served.
void JivRemoteServerConnection::handleObjectRequest(JivRemoteServer::ServedObject& served, const JivRemoteMessage& message)
{
    QObject* object = served.object;
    JivMailbox* mailbox = served.mailbox;
    const QMetaObject* meta = object->metaObject();
    switch (message.kind) {
    case JivRemoteMessage::Describe: {
        JivRemoteMessage reply;
        reply.kind = JivRemoteMessage::Reply;
        reply.id = message.id;
        reply.bytes = served.description;
        send(reply);
        return;
    }
    case JivRemoteMessage::Get:
    case JivRemoteMessage::Set: {
        const int index = meta->indexOfProperty(message.name.constData());
        // An unknown name gives index -1 and QObject's own objectName has index 0, so both fall
        // below QObject's count of 1. Hidden properties get the same answer as missing ones.
        if (index < QObject::staticMetaObject.propertyCount() || served.hidden.contains(message.name)) {
            replyError(message, QStringLiteral("No property \"%1\".").arg(QString::fromUtf8(message.name)));
            return;
        }
        const QMetaProperty property = meta->property(index);
        if (message.kind == JivRemoteMessage::Get) {
            const JivRemoteServer::ReadFilter filter = served.filter;
            const QByteArray name = message.name;
            runInObjectThread(mailbox, message, [object, property, filter, name] {
                JivRemoteMessage reply;
                QVariant value = property.read(object);
                reply.values.append(filter ? filter(name, value) : value);
                return reply;
            });
            return;
        }
        if (!property.isWritable() || message.values.size() != 1) {
            replyError(message, QStringLiteral("The property \"%1\" cannot be written so.").arg(QString::fromUtf8(message.name)));
            return;
        }
        QVariant value = message.values.first();
        try {
            JivRemoteValue::check(value, property.metaType(), QByteArray("The property ") + property.name());
        } catch (const JivException& e) {
            replyError(message, e.message());
            return;
        }
        // Logged when the write is handed on, before its outcome is known.
        _log.wrote(QByteArray(property.name()));
        const JivRemoteServer::WriteCheck check = served.writeCheck;
        const JivRemoteServer::WriteNotice notice = served.writeNotice;
        runInObjectThread(mailbox, message, [object, property, value, check, notice, lines = _server->_clientLines,
                                             peer = _log.peer()] {
            // Asked in the job, just before the write. A problem ends the job here, so neither the
            // setter nor the notice runs.
            if (check) {
                const QString problem = check(QByteArray(property.name()), value);
                if (!problem.isEmpty())
                    throw JivException(problem);
            }
            // A setter that refuses the value says why (JivRefusal); the peer hears it, and
            // the log has it through the server's throttle: a peer may write refused values
            // in a loop.
            JivRefusal refusal(JivRefusal::WriterRecords);
            // The result alone does not tell of a refusal: write() can return true for a setter
            // that was called and kept its old value. That is why refusal is looked at separately,
            // and why its reason becomes the error reply.
            const bool written = property.write(object, value);
            if (refusal.refused())
                JivRemotePeerLog::refusedWrite(lines.get(), peer, QByteArray(property.name()), refusal.reason());
            // Told either way: a setter may have changed something before it refused.
            if (notice)
                notice(QByteArray(property.name()));
            if (!written)
                throw JivException(QStringLiteral("The property \"%1\" was not written.").arg(QLatin1String(property.name())));
            if (refusal.refused())
                throw JivException(refusal.reason());
            return JivRemoteMessage();
        });
        return;
    }
    case JivRemoteMessage::Invoke: {
        const int index = meta->indexOfMethod(message.name.constData());
        // An unknown signature gives -1. QObject's own methods are shut out as well, so a client
        // cannot call deleteLater() on a served object.
        const QMetaMethod method = index >= QObject::staticMetaObject.methodCount() ? meta->method(index) : QMetaMethod();
        if (!method.isValid() || method.methodType() == QMetaMethod::Signal
            || method.methodType() == QMetaMethod::Constructor || method.access() != QMetaMethod::Public) {
            replyError(message, QStringLiteral("No public slot \"%1\".").arg(QString::fromUtf8(message.name)));
            return;
        }
        QVariantList values = message.values;
        try {
            // The call below passes bare pointers without a count or types, so a missing or
            // mistyped argument would make the method read memory that is not its own. Both are
            // checked before the job is posted.
            if (values.size() != method.parameterCount())
                throw JivException(QStringLiteral("%1 takes %2 arguments, not %3.")
                                       .arg(QString::fromUtf8(message.name)).arg(method.parameterCount()).arg(values.size()));
            for (int i = 0; i < values.size(); ++i)
                JivRemoteValue::check(values[i], method.parameterMetaType(i), "An argument of " + message.name);
        } catch (const JivException& e) {
            replyError(message, e.message());
            return;
        }
        runInObjectThread(mailbox, message, [object, index, method, values]() mutable {
            const QMetaType returnType = method.returnMetaType();
            // A default-made value of the return type gives the method somewhere to write its
            // result; a void method leaves it invalid and the reply empty.
            QVariant result = returnType.id() == QMetaType::Void ? QVariant() : QVariant(returnType);
            QVarLengthArray<void*, 8> arguments;
            // Qt's calling convention puts the return value in slot 0 and the arguments from slot
            // 1. For a bool method taking an int and a QString the array holds pointers to the
            // bool, the int and the QString, in that order.
            arguments.append(result.isValid() ? result.data() : nullptr);
            for (QVariant& value : values)
                arguments.append(value.data());
            QMetaObject::metacall(object, QMetaObject::InvokeMetaMethod, index, arguments.data());
            JivRemoteMessage reply;
            if (result.isValid())
                reply.values.append(result);
            return reply;
        });
        return;
    }
    case JivRemoteMessage::Subscribe:
    case JivRemoteMessage::Unsubscribe:
        subscribe(served, message, message.kind == JivRemoteMessage::Subscribe);
        return;
    default:
        replyError(message, QStringLiteral("An object does not answer that request."));
        return;
    }
}

// Sends no reply in any case; an unknown signal is only logged. The signature is normalized first,
// so "changed( int )" and "changed(int)" mean the same subscription.
void JivRemoteServerConnection::subscribe(JivRemoteServer::ServedObject& served, const JivRemoteMessage& message, bool on)
{
    const QByteArray signature = QMetaObject::normalizedSignature(message.name.constData());
    JivRemoteSignalRelay* relay = _server->relay(served, message.path, signature);
    if (!relay) {
        _log.refused(QStringLiteral("a subscription to the unknown signal %1").arg(QString::fromUtf8(signature)));
        return;
    }
    const QByteArray key = message.path + signature;
    if (!on) {
        relay->unsubscribe(_id);
        _subscriptions.remove(key);
        return;
    }
    _subscriptions.insert(key);
    const JivMailbox::Sender ioThread = _server->_mailbox->sender();
    JivRemoteServer* server = _server;
    const quint64 id = _id;
    JivRemoteSignalRelay::Subscriber subscriber;
    // The relay shares ownership of the queue, so an emitting thread can still push to it while
    // the connection is going away.
    subscriber.queue = _queue;
    // Called in the emitting thread, so it carries only the id to the I/O thread and does not
    // touch the connection.
    subscriber.wake = [ioThread, server, id] { ioThread.post([server, id] { server->wake(id); }); };
    relay->subscribe(_id, subscriber);
}

// Works directly in the I/O thread and takes no slot in flight. The rest of the path after root
// names the file: root "docs/" and path "docs/a/b.txt" give "a/b.txt".
void JivRemoteServerConnection::handleFileRequest(const QByteArray& root, const JivRemoteFolder& folder, const JivRemoteMessage& message)
{
    const QString relative = QString::fromUtf8(message.path.mid(root.size()));
    JivRemoteMessage reply;
    reply.kind = JivRemoteMessage::Reply;
    reply.id = message.id;
    try {
        if (message.kind == JivRemoteMessage::FileExists) {
            reply.number = folder.exists(relative) ? 1 : 0;
        } else if (message.kind == JivRemoteMessage::ReadFile) {
            // A client asking for 1000 gets a limit of 1000, provided the server's own is not
            // lower; zero or a negative number stands for the server's limit.
            const qint64 limit = message.number > 0 ? qMin(message.number, JivRemoteServer::maxFileBytes)
                                                    : JivRemoteServer::maxFileBytes;
            std::unique_ptr<QFile> file = folder.open(relative, limit);
            const qint64 size = file->size();
            // Tested after the open, so that a failure to open still reaches the log through
            // replyError().
            if (message.id == 0)
                return;
            // Written ahead of what the queue holds, between whole frames: the queue's
            // frames follow the file.
            _socket->write(reply.encodeFrameHead(size));
            // For an empty file the head is already the whole frame. No earlier file can be
            // replaced here, because mayRead() lets no request through while one is going out.
            if (size > 0) {
                _file = std::move(file);
                _fileLeft = size;
            }
            pump();
            return;
        } else {
            throw JivException(QStringLiteral("A folder does not answer that request."));
        }
    } catch (const JivException& e) {
        replyError(message, e.message());
        return;
    }
    send(reply);
}
