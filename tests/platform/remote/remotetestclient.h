// A bare client of the remote protocol for tests that must send what a proxy never would
// (garbage, wrong types) or behave as no proxy does (never read).
#ifndef REMOTETESTCLIENT_H
#define REMOTETESTCLIENT_H

#include "platform/remote/jivremoteframereader.h"
#include "platform/remote/jivremotemessage.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTest>

class RemoteTestClient
{
public:
    static JivRemoteMessage message(JivRemoteMessage::Kind kind, quint32 id = 0, const QByteArray& path = {},
                                    const QByteArray& name = {})
    {
        JivRemoteMessage m;
        m.kind = kind;
        m.id = id;
        m.path = path;
        m.name = name;
        return m;
    }

    explicit RemoteTestClient(quint16 port) : _reader(256 * 1024 * 1024)
    {
        _socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        _socket.waitForConnected(5000);
    }

    QTcpSocket& socket() { return _socket; }

    void send(JivRemoteMessage message) { write(message.encodeFrame()); }
    void write(const QByteArray& bytes)
    {
        _socket.write(bytes);
        _socket.waitForBytesWritten(5000);
    }

    // The next message, or one of kind Invalid when none came within the time.
    JivRemoteMessage receive(int milliseconds = 5000)
    {
        JivRemoteMessage message;
        QDeadlineTimer deadline(milliseconds);
        while (!_reader.next(message)) {
            if (deadline.hasExpired() || !_socket.waitForReadyRead(int(deadline.remainingTime())))
                return JivRemoteMessage();
            _reader.append(_socket.readAll());
        }
        return message;
    }

    // A request and its answer (signals in between are skipped).
    JivRemoteMessage ask(JivRemoteMessage::Kind kind, const QByteArray& path, const QByteArray& name = {},
                         const QVariantList& values = {}, qint64 number = 0)
    {
        JivRemoteMessage message;
        message.kind = kind;
        message.id = ++_nextId;
        message.path = path;
        message.name = name;
        message.values = values;
        message.number = number;
        send(message);
        for (;;) {
            JivRemoteMessage reply = receive();
            if (reply.kind != JivRemoteMessage::Signal)
                return reply;
        }
    }

    // True when the server closed the connection within the time.
    bool waitForClose(int milliseconds = 5000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            _socket.waitForReadyRead(50);
            _socket.readAll();
        }
        return _socket.state() != QAbstractSocket::ConnectedState;
    }

private:
    QTcpSocket _socket;
    JivRemoteFrameReader _reader;
    quint32 _nextId = 0;
};

#endif // REMOTETESTCLIENT_H
