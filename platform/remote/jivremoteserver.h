/*
 * JivRemoteServer: serves objects and read-only folders to remote clients over one TCP port.
 *
 * Configuration, before listen(), in the owner's thread:
 *   serveObject("/tarn/", engine)      properties, public slots and signals of the object
 *   serveFolder("/data/reports/", dir) files under dir, read-only (JivRemoteFolder)
 *   setReadFilter(path, f)             what a property read sends (a password removed)
 *   setWriteCheck(path, f)             a host's own test of a value written, beyond the
 *                                      setter's (a store the host cannot use refused)
 *   setWriteNotice(path, f)            told of each write the check let through, whether
 *                                      the setter took it or not, in the object's thread
 *                                      (the host follows what the object now holds)
 *   hideProperties(path, names)        properties not served at all (not described, not
 *                                      read or written), for values no client can use
 *   setDroppableSignals({...})         signals a slow client loses first (defect images)
 *   setSendQueueBytes(n)               the bound of each client's send queue
 *   setTimeouts(frame, idle)           the time limits below
 * listen(address, port) then accepts clients; it throws JivException when it cannot
 * listen (the port is in use). Port 0 picks a free one (serverPort()). serveFolder() may
 * also be called while serving, from any thread: the folder then moves to the new root
 * for every later request, and an empty root stops serving the path.
 *
 * Requests run where they belong: property reads and writes and method calls are queued
 * to the served object's thread and answered from there, so a setter that stops the
 * engine for seconds holds up neither the I/O thread nor other clients; file requests run
 * in the I/O thread. Every value a client sends is checked against the declared type
 * (JivRemoteValue); undeclared names, signals invoked as methods, non-public methods and
 * paths outside a folder are refused with an Error reply, and so is a write whose setter
 * refuses the value (JivRefusal: the Error carries the setter's reason), or whose value the write check refuses
(the Error carries its reason; the check runs in the object's thread, before the setter). A frame that cannot be read
 * closes that client's connection only. Property writes are logged with the client's
 * address (the value is not: it may hold a password), a property a client writes over and
 * over once per 10 s with the count; refused requests that want no
 * reply are logged once per client with a count, names escaped (JivRemotePeerLog); so
 * are the reasons of writes a setter refused (the setter's own line is left to the
 * server: JivRefusal::WriterRecords). Each of these lines, and why a connection is
 * closed, is logged at most once per 10 s for the whole server, with the number of lines
 * it stands for, however many clients come and go.
 *
 * Broken and hostile clients: a client must complete each frame within the frame time-out
 * (10 s) of its first byte, and send its first request within that time of connecting; a
 * client with no subscription that sends nothing for the idle time-out (60 s), or any
 * client that takes nothing of what waits for it for that long, is closed. A client that
 * only listens to signals stays connected however quiet it is. When all maxConnections
 * slots are taken, a new client takes the slot of the client stalled longest in a frame
 * or before its first request, once that one has been stalled for a tenth of the frame
 * time-out; only when none has is the new client refused (logged at most every 10 s, with
 * the count refused meanwhile). So clients that drip or stall never keep a working client
 * out. Each client has at most a few requests in flight and is not read while its answers
 * wait (JivRemoteServerConnection), and files go out in pieces as one reply frame, so no
 * client grows the server beyond its bounds.
 *
 * Threads: one I/O thread for all clients (the server's own). Requests go to an object's
 * thread, and answers and wake-ups come back, through mailboxes (JivMailbox): requests
 * still queued when the server closes are dropped. The served objects must outlive the
 * server, and must have stopped emitting when it is destroyed.
 */
#ifndef JIVREMOTESERVER_H
#define JIVREMOTESERVER_H

#include "platform/core/jivlogthrottle.h"
#include "platform/remote/jivremotefolder.h"
#include "platform/remote/jivremoteglobal.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class JivRemoteServerConnection;
class JivRemoteSignalRelay;
class QTcpServer;
class JivIoThread;
class JivMailbox;
class QTimer;

class JIVREMOTE_EXPORT JivRemoteServer
{
public:
    using ReadFilter = std::function<QVariant(const QByteArray& property, const QVariant& value)>;
    // Why the value may not be written to the property, or an empty text when it may.
    using WriteCheck = std::function<QString(const QByteArray& property, const QVariant& value)>;
    using WriteNotice = std::function<void(const QByteArray& property)>;

    static constexpr qint64 defaultSendQueueBytes = 32 * 1024 * 1024;
    // Largest frame a client may send (a classifier archive fits many times over).
    static constexpr qint64 maxRequestBytes = 16 * 1024 * 1024;
    // Largest file served at once, whatever the client asks.
    static constexpr qint64 maxFileBytes = 128 * 1024 * 1024;
    static constexpr int maxConnections = 64;
    static constexpr int defaultFrameTimeoutMilliseconds = 10000;
    static constexpr int defaultIdleTimeoutMilliseconds = 60000;

    JivRemoteServer();
    ~JivRemoteServer();
    JivRemoteServer(const JivRemoteServer&) = delete;
    JivRemoteServer& operator=(const JivRemoteServer&) = delete;

    void serveObject(const QByteArray& path, QObject* object);
    void serveFolder(const QByteArray& path, const QString& root);
    void setReadFilter(const QByteArray& path, ReadFilter filter);
    void setWriteCheck(const QByteArray& path, WriteCheck check);
    void setWriteNotice(const QByteArray& path, WriteNotice notice);
    void hideProperties(const QByteArray& path, const QList<QByteArray>& names);
    void setDroppableSignals(const QList<QByteArray>& signatures);
    void setSendQueueBytes(qint64 bytes) { _sendQueueBytes = bytes; }
    void setTimeouts(int frameMilliseconds, int idleMilliseconds);

    void listen(const QHostAddress& address, quint16 port);
    void close();
    quint16 serverPort() const { return _port; }
    QHostAddress serverAddress() const { return _address; }
    int connectionCount() const;
    // Frames dropped from the send queues of clients that have left since the server started.
    qint64 droppedFrames() const;

private:
    friend class JivRemoteServerConnection;

    struct ServedObject
    {
        QObject* object = nullptr;
        QByteArray description;
        ReadFilter filter;
        WriteCheck writeCheck;
        WriteNotice writeNotice;
        QSet<QByteArray> hidden;
        QHash<QByteArray, JivRemoteSignalRelay*> relays;   // I/O thread only
        JivMailbox* mailbox = nullptr;   // in the object's thread while the server listens
    };

    // In the I/O thread.
    void accept();
    bool evictStalled();
    void sweep();
    void removeConnection(quint64 id);
    JivRemoteSignalRelay* relay(ServedObject& served, const QByteArray& path, const QByteArray& signature);
    // A request done in the object's thread (see JivRemoteServerConnection::finishRequest).
    void finishRequest(quint64 connection, const QByteArray& frame, const QString& failure);
    void wake(quint64 connection);

    QHash<QByteArray, ServedObject> _objects;
    // The served folder whose path starts the request path, if any (any thread).
    std::optional<std::pair<QByteArray, JivRemoteFolder>> folderFor(const QByteArray& path) const;

    mutable std::mutex _foldersMutex;
    QHash<QByteArray, JivRemoteFolder> _folders;   // under _foldersMutex
    QSet<QByteArray> _droppable;
    qint64 _sendQueueBytes = defaultSendQueueBytes;
    int _frameTimeout = defaultFrameTimeoutMilliseconds;
    int _idleTimeout = defaultIdleTimeoutMilliseconds;

    JivIoThread* _thread = nullptr;
    QObject* _context = nullptr;     // lives in the I/O thread
    QTcpServer* _tcpServer = nullptr;
    QTimer* _sweepTimer = nullptr;
    // Answers from the objects' threads and wake-ups from emitting threads reach the I/O
    // thread here; made and destroyed with the I/O thread.
    JivMailbox* _mailbox = nullptr;
    JivLogThrottle _refusalLog;   // lines about refused clients
    // The lines about clients, by message, for all connections: a peer that
    // comes back with connection after connection gets no more lines than one that stays.
    // Shared with the writes running in the objects' threads, which may outlast it.
    std::shared_ptr<JivLogThrottle::Shared> _clientLines = std::make_shared<JivLogThrottle::Shared>();
    QHash<quint64, JivRemoteServerConnection*> _connections;   // I/O thread only
    quint64 _nextConnection = 0;
    quint16 _port = 0;
    QHostAddress _address;
    mutable std::mutex _statsMutex;
    int _connectionCount = 0;
    qint64 _droppedFrames = 0;
};

#endif // JIVREMOTESERVER_H
