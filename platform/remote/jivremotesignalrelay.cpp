#include "platform/remote/jivremotesignalrelay.h"

#include "platform/core/jivlog.h"
#include "platform/remote/jivremotemessage.h"
#include "platform/remote/jivremotesendqueue.h"
#include "platform/remote/jivremotevalue.h"

#include <atomic>

namespace {

// The relay's one "slot": an index past QObject's methods that only this class answers.
int relayMethodIndex()
{
    return QObject::staticMetaObject.methodCount();
}

// A relay is made in the server's I/O thread and first run by a thread that emits, which
// finds it in the sender's connection list: Qt orders that inside Qt only, where the thread
// sanitizer does not see it, so nothing it sees orders the relay's construction (its
// mutex, path and signal) before the first forward(). Every connection is published
// through this counter first (release) and every forward() starts by reading it
// (acquire): the emitting thread then sees the relay whole.
std::atomic<quint64> relayPublications{0};

} // namespace

JivRemoteSignalRelay::JivRemoteSignalRelay(QObject* sender, const QByteArray& path, const QMetaMethod& signal, bool droppable)
    : _sender(sender), _path(path), _signal(signal), _droppable(droppable)
{
}

JivRemoteSignalRelay::~JivRemoteSignalRelay()
{
    if (_connected)
        QMetaObject::disconnect(_sender, _signal.methodIndex(), this, relayMethodIndex());
}

void JivRemoteSignalRelay::subscribe(quint64 client, const Subscriber& subscriber)
{
    QMutexLocker lock(&_mutex);
    _subscribers.insert(client, subscriber);
    if (!_connected) {
        relayPublications.fetch_add(1, std::memory_order_release);
        _connected = bool(QMetaObject::connect(_sender, _signal.methodIndex(), this, relayMethodIndex(), Qt::DirectConnection));
        if (!_connected)
            jivLog(jivRemoteLogModule, QtWarningMsg, "Cannot forward the signal %s.", _signal.methodSignature().constData());
    }
}

void JivRemoteSignalRelay::unsubscribe(quint64 client)
{
    QMutexLocker lock(&_mutex);
    _subscribers.remove(client);
    if (_subscribers.isEmpty() && _connected) {
        QMetaObject::disconnect(_sender, _signal.methodIndex(), this, relayMethodIndex());
        _connected = false;
    }
}

int JivRemoteSignalRelay::subscriberCount() const
{
    QMutexLocker lock(&_mutex);
    return int(_subscribers.size());
}

qint64 JivRemoteSignalRelay::forwardedCount() const
{
    QMutexLocker lock(&_mutex);
    return _forwarded;
}

int JivRemoteSignalRelay::qt_metacall(QMetaObject::Call call, int id, void** arguments)
{
    if (call == QMetaObject::InvokeMetaMethod && id == relayMethodIndex()) {
        forward(arguments);
        return -1;
    }
    return QObject::qt_metacall(call, id, arguments);
}

void JivRemoteSignalRelay::forward(void** arguments)
{
    relayPublications.load(std::memory_order_acquire);
    QList<Subscriber> subscribers;
    {
        QMutexLocker lock(&_mutex);
        subscribers = _subscribers.values();
        ++_forwarded;
    }
    if (subscribers.isEmpty())
        return;
    JivRemoteMessage message;
    message.kind = JivRemoteMessage::Signal;
    message.path = _path;
    message.name = _signal.methodSignature();
    for (int i = 0; i < _signal.parameterCount(); ++i) {
        message.values.append(JivRemoteValue::fromArgument(_signal.parameterMetaType(i), arguments[i + 1]));
    }
    QByteArray frame = message.encodeFrame();
    for (qsizetype i = 0; i < subscribers.size(); ++i) {
        // Each queue gets a buffer of its own and this thread keeps none (JivRemoteSendQueue):
        // a copy for all but the last subscriber, which takes the encoded frame itself.
        const Subscriber& subscriber = subscribers.at(i);
        QByteArray own = i + 1 < subscribers.size() ? QByteArray(frame.constData(), frame.size()) : std::move(frame);
        if (subscriber.queue->push(std::move(own), _droppable).wake)
            subscriber.wake();
    }
}
