/*
 * JivRemoteChannel: the client end of one connection to an engine server.
 *
 * Life cycle: made by its proxy in the proxy's thread; open() starts the channel's own
 * I/O thread, which owns the socket, and connects (5 s); close() (also the destructor)
 * ends the connection and joins the thread. After a failure the channel connects again at
 * the next use while its JivRemoteObject allows it (mayRetry), then calls the reconnect
 * handler so that the proxy can subscribe its signals again.
 *
 * Requests: call() sends a request and waits for its reply (time-out 15 s: longer than the
 * engine's own 5 s stop wait, so that an unsafe property write completes); post() sends
 * one without waiting. Both may be called from any thread but the I/O thread, which runs
 * only the channel and its handlers; frames leave in the order the calls were made.
 *
 * Failures (socket error, lost peer, time-out, an undecodable frame) count once each on
 * the JivRemoteObject, fail every waiting call with JivException, and close the socket.
 *
 * Signals pushed by the server are handed to the signal handler in the I/O thread, each
 * message whole and in the order of the stream, and before any reply that followed it
 * wakes its caller. The handler owns the message it gets: the I/O thread keeps no share of
 * its values.
 *
 * Thread safety: call(), post(), close() and isConnected() from any thread but the I/O
 * thread; the handlers are set before open() and called in the I/O thread only, without
 * the channel's lock held. They must not wait on the channel (call()); post() is allowed.
 */
#ifndef JIVREMOTECHANNEL_H
#define JIVREMOTECHANNEL_H

#include "platform/core/jivmailbox.h"
#include "platform/remote/jivremoteglobal.h"
#include "platform/remote/jivremotemessage.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class JivRemoteFrameReader;
class JivRemoteObject;
class QTcpSocket;
class JivIoThread;

class JIVREMOTE_EXPORT JivRemoteChannel : public QObject
{
    Q_OBJECT

public:
    static constexpr int connectTimeoutMilliseconds = 5000;
    static constexpr int replyTimeoutMilliseconds = 15000;
    // Largest frame the client accepts (a report file read without limit comes in one).
    static constexpr qint64 maxFrameBytes = 256 * 1024 * 1024;

    using SignalHandler = std::function<void(JivRemoteMessage)>;
    using ReconnectHandler = std::function<void()>;

    // failures counts this channel's failures and says whether it may connect again.
    JivRemoteChannel(const QString& host, quint16 port, JivRemoteObject* failures);
    ~JivRemoteChannel() override;

    void setSignalHandler(SignalHandler handler) { _signalHandler = std::move(handler); }
    void setReconnectHandler(ReconnectHandler handler) { _reconnectHandler = std::move(handler); }

    // Starts the I/O thread and connects; throws JivException when the server cannot be reached.
    void open();
    void close();
    bool isConnected() const;

    JivRemoteMessage call(JivRemoteMessage request, int timeoutMilliseconds = replyTimeoutMilliseconds);
    void post(JivRemoteMessage request);

    QString peerName() const;

private:
    struct Pending
    {
        bool done = false;
        bool failed = false;
        JivRemoteMessage reply;
        QString error;
    };

    // In the I/O thread.
    bool connectSocket(QString* error);
    void ensureConnected();
    void flush();
    void readSocket();
    void dispatch(JivRemoteMessage message);
    void fail(const QString& why);

    std::shared_ptr<Pending> addPending(JivRemoteMessage& request);
    JivRemoteMessage finish(quint32 id, const std::shared_ptr<Pending>& pending, bool timedOut, int timeoutMilliseconds);

    const QString _host;
    const quint16 _port;
    JivRemoteObject* _failures;
    SignalHandler _signalHandler;
    ReconnectHandler _reconnectHandler;
    JivIoThread* _thread = nullptr;
    QTcpSocket* _socket = nullptr;   // I/O thread only
    std::unique_ptr<JivRemoteFrameReader> _reader;

    mutable std::mutex _mutex;
    std::condition_variable_any _replied;
    QHash<quint32, std::shared_ptr<Pending>> _pending;
    QList<QByteArray> _outgoing;
    quint32 _nextId = 0;
    bool _flushScheduled = false;
    bool _connected = false;
    bool _closed = false;
    // Wakes the I/O thread to send what _outgoing holds; moves with the channel.
    JivMailbox _mailbox{this};
};

#endif // JIVREMOTECHANNEL_H
