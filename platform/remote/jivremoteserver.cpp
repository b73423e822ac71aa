/*
 * Accepts TCP clients in one I/O thread and keeps the objects, folders and limits their
 * connections work with. The owner's thread fills the settings, then listen() builds the
 * mailboxes, socket server and timer, and close() takes them down again. In between, accept(),
 * sweep() and removeConnection() manage the connection table in the I/O thread, while answers from
 * other threads find their client by its id. Only the folders and the statistics have locks; the
 * rest relies on being set before listen() or used in one thread.
 */
#include "platform/remote/jivremoteserver.h"

#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "platform/core/jiviothread.h"
#include "platform/core/jivmailbox.h"
#include "platform/remote/jivremotedescription.h"
#include "platform/remote/jivremotesendqueue.h"
#include "platform/remote/jivremoteserverconnection.h"
#include "platform/remote/jivremotesignalrelay.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>

JivRemoteServer::JivRemoteServer() = default;

JivRemoteServer::~JivRemoteServer()
{
    close();
}

void JivRemoteServer::serveObject(const QByteArray& path, QObject* object)
{
    // Inserting replaces the whole entry of the path, with its filter, checks and hidden names. So
    // the object comes first and its settings after it; those setters silently do nothing for a
    // path not yet served.
    ServedObject served;
    served.object = object;
    served.description = JivRemoteDescription::fromMetaObject(object->metaObject()).encode();
    _objects.insert(path, served);
}

void JivRemoteServer::hideProperties(const QByteArray& path, const QList<QByteArray>& names)
{
    auto it = _objects.find(path);
    if (it == _objects.end())
        return;
    for (const QByteArray& name : names)
        it->hidden.insert(name);
    // The description is rebuilt from the meta-object and stripped of all names hidden so far, so
    // a second call adds to the first.
    JivRemoteDescription description = JivRemoteDescription::fromMetaObject(it->object->metaObject());
    const QSet<QByteArray>& hidden = it->hidden;
    description.properties.erase(std::remove_if(description.properties.begin(), description.properties.end(),
                                                [&hidden](const JivRemoteDescription::Property& property) {
                                                    return hidden.contains(property.name);
                                                }),
                                 description.properties.end());
    it->description = description.encode();
}

void JivRemoteServer::serveFolder(const QByteArray& path, const QString& root)
{
    std::lock_guard lock(_foldersMutex);
    if (root.isEmpty())
        _folders.remove(path);
    else
        _folders.insert(path, JivRemoteFolder(root));
}

std::optional<std::pair<QByteArray, JivRemoteFolder>> JivRemoteServer::folderFor(const QByteArray& path) const
{
    // Key and folder are returned as copies, so the caller can go on using them after the lock is
    // released, even if serveFolder() replaces the entry.
    std::lock_guard lock(_foldersMutex);
    for (auto it = _folders.cbegin(); it != _folders.cend(); ++it)
        if (path.startsWith(it.key()))
            return std::pair{it.key(), it.value()};
    return std::nullopt;
}

void JivRemoteServer::setReadFilter(const QByteArray& path, ReadFilter filter)
{
    auto it = _objects.find(path);
    if (it != _objects.end())
        it->filter = std::move(filter);
}

void JivRemoteServer::setWriteCheck(const QByteArray& path, WriteCheck check)
{
    auto it = _objects.find(path);
    if (it != _objects.end())
        it->writeCheck = std::move(check);
}

void JivRemoteServer::setWriteNotice(const QByteArray& path, WriteNotice notice)
{
    auto it = _objects.find(path);
    if (it != _objects.end())
        it->writeNotice = std::move(notice);
}

void JivRemoteServer::setDroppableSignals(const QList<QByteArray>& signatures)
{
    _droppable.clear();
    // Normalized because relay() looks the signature up as plain bytes: "observation(const
    // JivVariant &)" is stored as "observation(JivVariant)". A relay reads this set once, when it
    // is made.
    for (const QByteArray& signature : signatures)
        _droppable.insert(QMetaObject::normalizedSignature(signature.constData()));
}

void JivRemoteServer::setTimeouts(int frameMilliseconds, int idleMilliseconds)
{
    // At least 1 ms, so that zero or a negative number cannot become a limit.
    _frameTimeout = qMax(1, frameMilliseconds);
    _idleTimeout = qMax(1, idleMilliseconds);
}

void JivRemoteServer::listen(const QHostAddress& address, quint16 port)
{
    if (_thread)
        throw JivException(QStringLiteral("The server listens already."), QStringLiteral("JivRemoteServer"));
    // Made before the I/O thread starts, which orders them before every use there.
    for (ServedObject& served : _objects) {
        served.mailbox = new JivMailbox;
        served.mailbox->moveToThread(served.object->thread());
    }
    _thread = new JivIoThread;
    _thread->setObjectName(QStringLiteral("JivRemoteServer"));
    _context = new QObject;
    _context->moveToThread(_thread);
    QString error;
    // This runs in the I/O thread, so that the mailbox, socket server and timer belong to it. It
    // fills error, a local captured by reference and read right after start(), so start() must not
    // return before this is done.
    _thread->start([&] {
        _mailbox = new JivMailbox(_context);
        _tcpServer = new QTcpServer(_context);
        _tcpServer->setMaxPendingConnections(maxConnections);
        if (!_tcpServer->listen(address, port)) {
            error = _tcpServer->errorString();
            delete _tcpServer;
            _tcpServer = nullptr;
            return;
        }
        _port = _tcpServer->serverPort();
        _address = _tcpServer->serverAddress();
        QObject::connect(_tcpServer, &QTcpServer::newConnection, _context, [this] { accept(); });
        // Often enough that a limit is enforced within a tenth of itself beyond it.
        _sweepTimer = new QTimer(_context);
        // With the defaults, a tenth of the shorter limit is 1000 ms, capped to 500; a limit of 50
        // ms would give 5, raised to 10.
        _sweepTimer->setInterval(qBound(10, qMin(_frameTimeout, _idleTimeout) / 10, 500));
        QObject::connect(_sweepTimer, &QTimer::timeout, _context, [this] { sweep(); });
        _sweepTimer->start();
    });
    if (!error.isEmpty()) {
        // The thread and mailboxes already exist at this point; taking them down first leaves the
        // server ready for another listen().
        close();
        throw JivException(QStringLiteral("Cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(error),
                           QStringLiteral("JivRemoteServer"));
    }
}

void JivRemoteServer::close()
{
    if (!_thread)
        return;
    // Nothing more goes between the threads: what is queued either way is dropped.
    _mailbox->close();
    for (ServedObject& served : _objects) {
        JivMailbox* mailbox = std::exchange(served.mailbox, nullptr);
        mailbox->close();
        // A stopped thread has no event loop to carry out deleteLater(), so the mailbox is deleted
        // directly there, as it is in its own thread.
        if (mailbox->thread() == QThread::currentThread() || !mailbox->thread()->isRunning())
            delete mailbox;
        else
            mailbox->deleteLater();   // in its thread, which may be draining it
    }
    // Sockets and timers may only be destroyed in the thread they live in, so this work is done
    // there before the thread ends. Connections go before the relays they may be subscribed to.
    _thread->finish([this] {
        for (JivRemoteServerConnection* connection : std::as_const(_connections)) {
            connection->closeConnection(QString());
            delete connection;
        }
        _connections.clear();
        for (ServedObject& served : _objects) {
            qDeleteAll(served.relays);
            served.relays.clear();
        }
        delete _tcpServer;
        _tcpServer = nullptr;
        delete _sweepTimer;
        _sweepTimer = nullptr;
        delete _mailbox;
        _mailbox = nullptr;
    });
    delete _context;
    _context = nullptr;
    delete _thread;
    _thread = nullptr;
    QMutexLocker lock(&_statsMutex);
    _connectionCount = 0;
}

int JivRemoteServer::connectionCount() const
{
    QMutexLocker lock(&_statsMutex);
    return _connectionCount;
}

qint64 JivRemoteServer::droppedFrames() const
{
    QMutexLocker lock(&_statsMutex);
    qint64 dropped = _droppedFrames;
    return dropped;
}

void JivRemoteServer::accept()
{
    // One newConnection signal can stand for several waiting clients, so the loop runs until none
    // is left.
    while (QTcpSocket* socket = _tcpServer->nextPendingConnection()) {
        if (_connections.size() >= maxConnections && !evictStalled()) {
            // At most one line per interval, however fast clients come back.
            if (const qint64 refused = _refusalLog.take()) {
                jivLog(jivRemoteLogModule, QtWarningMsg,
                       "Refusing the client %s: already %d clients (%lld refused since the last such line).",
                       qPrintable(socket->peerAddress().toString()), maxConnections, static_cast<long long>(refused));
            }
            // The socket would otherwise stay alive as a child of _tcpServer until the server
            // closes.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Ids start at 1 and are not reused, so a late answer for a client that left cannot reach
        // a newer one.
        const quint64 id = ++_nextConnection;
        auto* connection = new JivRemoteServerConnection(this, id, socket);
        _connections.insert(id, connection);
        // The table itself belongs to this thread; the lock covers the copy of its size that
        // connectionCount() reads from other threads.
        QMutexLocker lock(&_statsMutex);
        _connectionCount = int(_connections.size());
    }
}

bool JivRemoteServer::evictStalled()
{
    JivRemoteServerConnection* victim = nullptr;
    // The bar a client must reach, raised to each longer stall found. With a frame time-out of
    // 10000 ms it starts at 1000, so of stalls of 400, 2500 and 7000 ms the last is chosen, and
    // 400 alone evicts nobody.
    qint64 longest = _frameTimeout / 10;
    for (JivRemoteServerConnection* connection : std::as_const(_connections)) {
        const qint64 stalled = connection->stalledMilliseconds();
        if (stalled >= longest) {
            victim = connection;
            longest = stalled;
        }
    }
    if (!victim)
        return false;
    victim->closeConnection(QStringLiteral("every slot is taken and it has kept a frame waiting for %1 ms").arg(longest));
    // Removed at once rather than later, because accept() fills the free slot as soon as this
    // returns.
    removeConnection(victim->id());
    return true;
}

void JivRemoteServer::sweep()
{
    // A copy: a connection that breaks a limit closes, and is removed later.
    const QList<JivRemoteServerConnection*> connections = _connections.values();
    for (JivRemoteServerConnection* connection : connections)
        connection->checkTimes(_frameTimeout, _idleTimeout);
}

void JivRemoteServer::removeConnection(quint64 id)
{
    // Taking the entry out first makes a second call for the same id do nothing.
    JivRemoteServerConnection* connection = _connections.take(id);
    if (!connection)
        return;
    for (ServedObject& served : _objects) {
        for (JivRemoteSignalRelay* relay : std::as_const(served.relays))
            relay->unsubscribe(id);
    }
    {
        QMutexLocker lock(&_statsMutex);
        _connectionCount = int(_connections.size());
        // Read now, since the queue's count is out of reach once the connection is gone.
        _droppedFrames += connection->queue()->droppedFrames();
    }
    // Deletion waits for the event loop, so that callers still using the connection can return
    // first.
    connection->deleteLater();
}

JivRemoteSignalRelay* JivRemoteServer::relay(ServedObject& served, const QByteArray& path, const QByteArray& signature)
{
    JivRemoteSignalRelay* relay = served.relays.value(signature);
    if (relay)
        return relay;
    const int index = served.object->metaObject()->indexOfSignal(signature.constData());
    // Inherited methods have the lower indices, so this one test refuses both an unknown signal
    // (-1) and QObject's own, such as destroyed().
    if (index < QObject::staticMetaObject.methodCount())
        return nullptr;
    relay = new JivRemoteSignalRelay(served.object, path, served.object->metaObject()->method(index),
                                     _droppable.contains(signature));
    // Kept per object and signature, so later subscribers to the same signal share this relay.
    served.relays.insert(signature, relay);
    return relay;
}

void JivRemoteServer::finishRequest(quint64 connection, const QByteArray& frame, const QString& failure)
{
    // The client may have left while the object's thread worked; its id is then no longer in the
    // table and the answer is dropped.
    if (JivRemoteServerConnection* target = _connections.value(connection))
        target->finishRequest(frame, failure);
}

void JivRemoteServer::wake(quint64 connection)
{
    // A wake-up can likewise arrive after its client was removed, and is then ignored.
    if (JivRemoteServerConnection* target = _connections.value(connection))
        target->pump();
}
