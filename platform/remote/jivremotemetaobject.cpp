/*
 * Makes an object behind a connection usable through Qt's meta-object calls. The constructor
 * connects, fetches the description and builds the meta-object from it; remoteMetacall then turns
 * local calls into messages, and incoming signal messages pass through the mailbox to
 * deliverSignal, which emits them on the proxy. A set of member indexes records the subscriptions:
 * signalConnected adds to it, the timer removes from it and a reconnect replays it. For a class
 * address the object is created in this process and reached over the loopback interface by the
 * same route.
 */
#include "platform/remote/jivremotemetaobject.h"

#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/remote/jivremoteaddress.h"
#include "platform/remote/jivremotechannel.h"
#include "platform/remote/jivremoteserver.h"
#include "platform/remote/jivremotevalue.h"

#include <QHostAddress>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <cstdlib>

namespace {

const QLatin1String classScheme("class://");

} // namespace

// The order matters: the handlers are in place before the channel opens, and the meta-object can
// be built only from the reply to Describe. Indexes used elsewhere in the class are relative to
// this meta-object's methodOffset.
JivRemoteMetaObject::JivRemoteMetaObject(QObject* self, const QMetaObject* superClass, const QString& uri)
    : _self(self), _uri(uri), _signalMailbox(self)
{
    QString address = uri;
    if (uri.startsWith(classScheme)) {
        const QString rest = uri.mid(classScheme.size());
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        openInProcess(slash < 0 ? rest : rest.left(slash));
        address = QStringLiteral("tcp://127.0.0.1:%1%2")
                      .arg(_inProcessServer->serverPort())
                      .arg(slash < 0 ? QStringLiteral("/tarn/") : rest.mid(slash));
    }
    const JivRemoteAddress parsed = JivRemoteAddress::parse(address);
    _path = parsed.path;
    _channel = std::make_unique<JivRemoteChannel>(parsed.host, parsed.port, this);
    // Signals reach their receivers from the proxy's thread, in the order they came: the
    // I/O thread hands each message over whole and keeps nothing of it.
    _channel->setSignalHandler([this](JivRemoteMessage message) {
        _signalMailbox.post([this, message = std::move(message)] { deliverSignal(message); });
    });
    _channel->setReconnectHandler([this] { subscribeAgain(); });
    _channel->open();

    // A server answers its description from its I/O thread at once, so a peer that takes
    // longer than a connection may take is no engine server; the caller (often the GUI
    // thread) is not held for a whole call's time-out by it.
    JivRemoteMessage describe;
    describe.kind = JivRemoteMessage::Describe;
    describe.path = _path;
    const JivRemoteMessage reply = _channel->call(describe, JivRemoteChannel::connectTimeoutMilliseconds);
    try {
        _description = JivRemoteDescription::decode(reply.bytes);
    } catch (const JivException& e) {
        throw JivException(QStringLiteral("The object at %1 describes itself wrongly: %2").arg(uri, e.message()),
                           QStringLiteral("JivRemoteMetaObject"));
    }
    _metaObject = _description.buildMetaObject(superClass);
    // With a method offset of 5, the signal at absolute index 7 is stored as 2, the form that
    // QMetaObject::activate and the subscription set use.
    for (int i = _metaObject->methodOffset(); i < _metaObject->methodCount(); ++i) {
        const QMetaMethod method = _metaObject->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            _signalIndex.insert(method.methodSignature(), i - _metaObject->methodOffset());
    }

    _unsubscribeTimer = new QTimer(self);
    _unsubscribeTimer->setInterval(unsubscribeIntervalMilliseconds);
    // The timer is also the context object of the connection, so deleting it in shutdown ends the
    // calls into this object.
    QObject::connect(_unsubscribeTimer, &QTimer::timeout, _unsubscribeTimer, [this] { dropUnusedSignals(); });
    _unsubscribeTimer->start();
}

JivRemoteMetaObject::~JivRemoteMetaObject()
{
    // When shutdown has already run, this second run finds the timer, channel, server and thread
    // null. The meta-object is freed only afterwards, because the I/O thread may read it while
    // renewing subscriptions.
    shutdown();
    std::free(_metaObject);
}

// Creates the object, moves it to a thread of its own and serves it under "/tarn/". A class that
// is not registered, or whose factory yields no object, throws before any thread is started.
void JivRemoteMetaObject::openInProcess(const QString& className)
{
    const QByteArray name = className.toUtf8();
    JivSerializationFactory* factory = JivClassRegistry::find(name.constData())
        ? JivSerializationFactory::factory<JivSerialization::Void>(name.constData())
        : nullptr;
    QObject* object = factory ? factory->createAs<QObject>(nullptr) : nullptr;
    if (!object)
        throw JivException(QStringLiteral("Cannot create an instance of %1.").arg(className), QStringLiteral("JivRemoteMetaObject"));
    _inProcessObject.reset(object);
    // The object gets a thread of its own: the proxy's waiting calls are answered from the
    // object's thread, which must not be the one that waits.
    _inProcessThread = std::make_unique<QThread>();
    _inProcessThread->setObjectName(className);
    object->moveToThread(_inProcessThread.get());
    _inProcessThread->start();
    _inProcessServer = std::make_unique<JivRemoteServer>();
    // The object is registered before the server listens, so the first request can already find
    // it. Port 0 lets the system choose a free port, which the constructor reads back through
    // serverPort.
    _inProcessServer->serveObject("/tarn/", object);
    _inProcessServer->listen(QHostAddress(QHostAddress::LocalHost), 0);
}

// Takes things down from the receiving end backwards: mailbox, timer, channel, server, then the
// served object and its thread. It must not run in the served object's thread, where the blocking
// call below would wait for itself.
void JivRemoteMetaObject::shutdown()
{
    // Signals still queued are dropped: none reaches a receiver once the proxy goes.
    _signalMailbox.close();
    delete _unsubscribeTimer;
    _unsubscribeTimer = nullptr;
    if (_channel)
        _channel->close();
    _channel.reset();
    _inProcessServer.reset();
    if (_inProcessThread) {
        // The object is deleted in its own thread, then the thread ends.
        QObject* object = _inProcessObject.release();
        QMetaObject::invokeMethod(object, [object] { delete object; }, Qt::BlockingQueuedConnection);
        _inProcessThread->quit();
        _inProcessThread->wait();
        _inProcessThread.reset();
    }
}

// Copies the signatures out under the lock, in no particular order, so callers can work through
// the list without holding it.
QList<QByteArray> JivRemoteMetaObject::subscribedSignals() const
{
    QList<QByteArray> names;
    QMutexLocker lock(&_subscriptionMutex);
    for (int index : _subscribed)
        names.append(_metaObject->method(_metaObject->methodOffset() + index).methodSignature());
    return names;
}

JivRemoteMessage JivRemoteMetaObject::request(JivRemoteMessage::Kind kind, const QByteArray& name, const QVariantList& values)
{
    JivRemoteMessage message;
    message.kind = kind;
    message.path = _path;
    message.name = name;
    message.values = values;
    return _channel->call(message);
}

// Follows the qt_metacall convention: an id beyond the mirrored members is returned less their
// count, and a handled call returns -1. With 5 methods, id 7 comes back as 2 for the next class to
// handle. arguments[0] is the place for a result or a property value, and method parameters start
// at arguments[1].
int JivRemoteMetaObject::remoteMetacall(QMetaObject::Call call, int id, void** arguments)
{
    switch (call) {
    case QMetaObject::InvokeMetaMethod: {
        if (id >= _metaObject->methodCount() - _metaObject->methodOffset())
            return id - (_metaObject->methodCount() - _metaObject->methodOffset());
        const QMetaMethod method = _metaObject->method(_metaObject->methodOffset() + id);
        if (method.methodType() == QMetaMethod::Signal) {
            QMetaObject::activate(_self, _metaObject, id, arguments);
            return -1;
        }
        QVariantList values;
        for (int i = 0; i < method.parameterCount(); ++i)
            values.append(JivRemoteValue::fromArgument(method.parameterMetaType(i), arguments[i + 1]));
        const QMetaType returnType = method.returnMetaType();
        // Nobody takes a result here, so the call is posted without waiting, and a failure on the
        // remote side does not reach this caller as an exception.
        if (!arguments[0] || returnType.id() == QMetaType::Void) {
            JivRemoteMessage message;
            message.kind = JivRemoteMessage::Invoke;
            message.path = _path;
            message.name = method.methodSignature();
            message.values = values;
            _channel->post(message);
            return -1;
        }
        const JivRemoteMessage reply = request(JivRemoteMessage::Invoke, method.methodSignature(), values);
        // An empty reply gives an invalid QVariant here instead of an out-of-range access, and the
        // check then judges it against the return type.
        QVariant result = reply.values.value(0);
        JivRemoteValue::check(result, returnType, "The result of " + method.methodSignature());
        JivRemoteValue::toArgument(returnType, result, arguments[0]);
        return -1;
    }
    case QMetaObject::ReadProperty:
    case QMetaObject::WriteProperty: {
        const int count = _metaObject->propertyCount() - _metaObject->propertyOffset();
        if (id >= count)
            return id - count;
        const QMetaProperty property = _metaObject->property(_metaObject->propertyOffset() + id);
        const QMetaType type = property.metaType();
        if (call == QMetaObject::ReadProperty) {
            const JivRemoteMessage reply = request(JivRemoteMessage::Get, property.name());
            QVariant value = reply.values.value(0);
            JivRemoteValue::check(value, type, QByteArray("The property ") + property.name());
            JivRemoteValue::toArgument(type, value, arguments[0]);
        } else {
            const QVariant value = JivRemoteValue::fromArgument(type, arguments[0]);
            // The reply holds nothing of use, but waiting for it means that the remote write has
            // been answered, or its failure thrown, before the assignment returns.
            request(JivRemoteMessage::Set, property.name(), {value});
        }
        return -1;
    }
    default:
        return -1;
    }
}

void JivRemoteMetaObject::signalConnected(const QMetaMethod& signal)
{
    const int index = _signalIndex.value(signal.methodSignature(), -1);
    // A base class signal may share its signature with a mirrored one, so the enclosing
    // meta-object is compared as well; only mirrored signals are subscribed.
    if (index < 0 || signal.enclosingMetaObject() != _metaObject)
        return;
    {
        // Test and insert share one lock, so two threads connecting to the same signal at once
        // send a single Subscribe. The lock is released before posting.
        QMutexLocker lock(&_subscriptionMutex);
        if (_subscribed.contains(index))
            return;
        _subscribed.insert(index);
    }
    JivRemoteMessage message;
    message.kind = JivRemoteMessage::Subscribe;
    message.path = _path;
    message.name = signal.methodSignature();
    _channel->post(message);
}

void JivRemoteMetaObject::dropUnusedSignals()
{
    // Unused indexes are gathered first, because removing from the set while iterating over it
    // would invalidate the loop. Once an index is out of the set, a later connection subscribes
    // anew.
    QList<int> unused;
    {
        QMutexLocker lock(&_subscriptionMutex);
        for (int index : std::as_const(_subscribed)) {
            if (!hasReceivers(_metaObject->method(_metaObject->methodOffset() + index)))
                unused.append(index);
        }
        for (int index : std::as_const(unused))
            _subscribed.remove(index);
    }
    for (int index : std::as_const(unused)) {
        JivRemoteMessage message;
        message.kind = JivRemoteMessage::Unsubscribe;
        message.path = _path;
        message.name = _metaObject->method(_metaObject->methodOffset() + index).methodSignature();
        _channel->post(message);
    }
}

void JivRemoteMetaObject::subscribeAgain()
{
    // The reconnect handler is set before the meta-object exists, but the set is still empty then,
    // so subscribedSignals does not touch the null pointer.
    for (const QByteArray& signature : subscribedSignals()) {
        JivRemoteMessage message;
        message.kind = JivRemoteMessage::Subscribe;
        message.path = _path;
        message.name = signature;
        _channel->post(message);
    }
}

// Emits one received signal on the proxy. A message for another path, with an unknown signature or
// with the wrong number of values is dropped without a log entry.
void JivRemoteMetaObject::deliverSignal(const JivRemoteMessage& message)
{
    if (message.path != _path)
        return;
    const int index = _signalIndex.value(message.name, -1);
    if (index < 0)
        return;
    const QMetaMethod signal = _metaObject->method(_metaObject->methodOffset() + index);
    // The argument pointers below point into this local list, so it must stay alive and unchanged
    // until activate returns.
    QVariantList values = message.values;
    if (values.size() != signal.parameterCount())
        return;
    QVarLengthArray<void*, 8> arguments;
    // Slot 0 is the place for a return value, which a signal emitted here does not have; the
    // parameters follow from slot 1.
    arguments.append(nullptr);
    try {
        for (int i = 0; i < values.size(); ++i) {
            JivRemoteValue::check(values[i], signal.parameterMetaType(i), "An argument of " + message.name);
            arguments.append(values[i].data());
        }
    } catch (const JivException& e) {
        // A value this process cannot take: that one signal is not delivered.
        jivLog(jivRemoteLogModule, QtWarningMsg, "%s", qPrintable(e.message()));
        return;
    }
    // A receiver may delete the proxy during this call, so no member may be used after it.
    QMetaObject::activate(_self, _metaObject, index, arguments.data());
}
