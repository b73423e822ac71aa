/*
 * JivRemoteServerConnection: one client of a JivRemoteServer, in the server's I/O thread.
 *
 * Reads the client's frames (JivRemoteFrameReader, bounded by the server's request limit),
 * checks and dispatches each request, and sends what its send queue holds as fast as the
 * socket drains (at most writeHighWater bytes handed to the socket at a time, so that the
 * bound of the queue is the bound of what waits for this client). It closes itself on a
 * frame it cannot read, a queue overflow or the client leaving, and then unsubscribes
 * its signals; the server deletes it.
 *
 * Answers from the served object's thread come back through the server (by connection id,
 * so an answer for a closed connection is dropped).
 */
#ifndef JIVREMOTESERVERCONNECTION_H
#define JIVREMOTESERVERCONNECTION_H

#include "platform/remote/jivremotemessage.h"
#include "platform/remote/jivremoteserver.h"

#include <QObject>
#include <memory>

class JivRemoteFrameReader;
class JivRemoteSendQueue;
class QTcpSocket;

class JivRemoteServerConnection : public QObject
{
public:
    static constexpr qint64 writeHighWater = 1024 * 1024;

    JivRemoteServerConnection(JivRemoteServer* server, quint64 id, QTcpSocket* socket);
    ~JivRemoteServerConnection() override;

    quint64 id() const { return _id; }
    QString peer() const { return _peer; }
    const std::shared_ptr<JivRemoteSendQueue>& queue() const { return _queue; }

    // Sends what the queue holds; closes the connection when the queue overflowed.
    void pump();
    void send(const JivRemoteMessage& message);
    void closeConnection(const QString& why);

private:
    void readSocket();
    void handle(const JivRemoteMessage& message);
    void handleObjectRequest(JivRemoteServer::ServedObject& served, const JivRemoteMessage& message);
    void handleFileRequest(const QByteArray& root, const JivRemoteFolder& folder, const JivRemoteMessage& message);
    void subscribe(JivRemoteServer::ServedObject& served, const JivRemoteMessage& message, bool on);
    void replyError(const JivRemoteMessage& request, const QString& text);
    void runInObjectThread(QObject* object, const JivRemoteMessage& request,
                           std::function<JivRemoteMessage()> work);

    JivRemoteServer* _server;
    const quint64 _id;
    QTcpSocket* _socket;
    QString _peer;
    std::unique_ptr<JivRemoteFrameReader> _reader;
    std::shared_ptr<JivRemoteSendQueue> _queue;
    bool _closed = false;
};

#endif // JIVREMOTESERVERCONNECTION_H
