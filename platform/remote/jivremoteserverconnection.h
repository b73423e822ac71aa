/*
 * JivRemoteServerConnection: one client of a JivRemoteServer, in the server's I/O thread.
 *
 * Reads the client's frames (JivRemoteFrameReader, bounded by the server's request limit),
 * checks and dispatches each request, and sends what its send queue holds as fast as the
 * socket drains (at most writeHighWater bytes handed to the socket at a time, so that the
 * bound of the queue is the bound of what waits for this client).
 *
 * Back-pressure: the connection stops reading while it owes the client much, that is
 * while maxRequestsInFlight requests wait in the served object's thread, while
 * pauseQueuedBytes or more wait in its send queue, or while a file goes out. Unread
 * requests then stay in the socket (Qt buffers at most readChunkBytes of them) and TCP
 * holds the client back, so a client that pipelines requests without reading the replies
 * neither grows the server nor fills the object's thread for the others.
 *
 * Files go out as one ordinary reply frame, written from the file in pieces as the socket
 * drains: its size is bounded by the file limit, not by the send queue.
 *
 * Time limits (checkTimes, called by the server's sweep): a frame must be complete within
 * the frame time-out of its first byte, and a new client's first request within the frame
 * time-out of connecting. A client without subscriptions that sends nothing for the idle
 * time-out is closed; so is any client that takes none of what waits for it for that
 * long. A client that only listens to signals and reads them stays, however quiet.
 *
 * It closes itself on a frame it cannot read, a queue overflow, a broken time limit or
 * the client leaving, and then unsubscribes its signals; the server deletes it.
 *
 * Answers from the served object's thread come back through the server (by connection id,
 * so an answer for a closed connection is dropped).
 */
#ifndef JIVREMOTESERVERCONNECTION_H
#define JIVREMOTESERVERCONNECTION_H

#include "platform/remote/jivremotemessage.h"
#include "platform/remote/jivremotepeerlog.h"
#include "platform/remote/jivremoteserver.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <memory>

class JivMailbox;
class JivRemoteFrameReader;
class JivRemoteSendQueue;
class QFile;
class QTcpSocket;

class JivRemoteServerConnection : public QObject
{
public:
    static constexpr qint64 writeHighWater = 1024 * 1024;
    static constexpr qint64 readChunkBytes = 64 * 1024;
    static constexpr qint64 pauseQueuedBytes = 256 * 1024;
    static constexpr int maxRequestsInFlight = 8;

    JivRemoteServerConnection(JivRemoteServer* server, quint64 id, QTcpSocket* socket);
    ~JivRemoteServerConnection() override;

    quint64 id() const { return _id; }
    QString peer() const { return _log.peer(); }
    const std::shared_ptr<JivRemoteSendQueue>& queue() const { return _queue; }

    // Sends what the queue holds; closes the connection when the queue overflowed.
    void pump();
    void send(const JivRemoteMessage& message);
    void closeConnection(const QString& why);
    // A request the served object's thread has done: frame is its answer (empty when
    // none was wanted), failure what went wrong with a request that wanted no answer.
    void finishRequest(const QByteArray& frame, const QString& failure);

    // How long the client has kept a frame (or its first request) waiting; 0 when it has not.
    qint64 stalledMilliseconds() const;
    void checkTimes(int frameTimeoutMilliseconds, int idleTimeoutMilliseconds);

private:
    void readSocket();
    bool mayRead() const;
    void readLater();
    void updateFrameClock();
    void writeFile();
    void handle(const JivRemoteMessage& message);
    void handleObjectRequest(JivRemoteServer::ServedObject& served, const JivRemoteMessage& message);
    void handleFileRequest(const QByteArray& root, const JivRemoteFolder& folder, const JivRemoteMessage& message);
    void subscribe(JivRemoteServer::ServedObject& served, const JivRemoteMessage& message, bool on);
    void replyError(const JivRemoteMessage& request, const QString& text);
    // Runs work through the object's mailbox; its answer comes back through the server's.
    void runInObjectThread(JivMailbox* mailbox, const JivRemoteMessage& request,
                           std::function<JivRemoteMessage()> work);

    JivRemoteServer* _server;
    const quint64 _id;
    QTcpSocket* _socket;
    JivRemotePeerLog _log;
    std::unique_ptr<JivRemoteFrameReader> _reader;
    std::shared_ptr<JivRemoteSendQueue> _queue;
    std::unique_ptr<QFile> _file;     // the body of a file reply going out
    qint64 _fileLeft = 0;
    int _inFlight = 0;
    QSet<QByteArray> _subscriptions;  // path + signature
    QElapsedTimer _frameClock;        // valid while a frame (or the first request) is awaited
    QElapsedTimer _idleClock;         // since the last request, or bytes the client took
    bool _requested = false;
    bool _readPosted = false;
    bool _closed = false;
};

#endif // JIVREMOTESERVERCONNECTION_H
