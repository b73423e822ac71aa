/*
 * JivRemoteQObject<Base>: a proxy object whose meta-object is that of an object served by
 * an engine server; see JivRemoteMetaObject for what its members do.
 *
 *     auto* engine = new JivRemoteQObject<QObject>("tcp://line4:3142/tarn/");   // throws when unreachable
 *     engine->setMaxFailureCount(0);
 *     engine->property("currentSpeed");                        // a live remote read
 *     QMetaObject::invokeMethod(engine, "changeRoll");        // a remote call
 *     QObject::connect(engine, SIGNAL(observation(JivVariant)), model, SLOT(addObservation(JivVariant)),
 *                      Qt::DirectConnection);                  // subscribes; runs in this thread
 *     delete engine;                                          // ends the connection
 *
 * "class://ClassName/tarn/" creates the named class in this process and serves it to the
 * proxy over a loopback connection, so local and remote engines meet the same interface.
 *
 * Undeclared property names stay dynamic properties of the proxy itself. Made without a
 * parent; it lives in the thread that made it.
 */
#ifndef JIVREMOTEQOBJECT_H
#define JIVREMOTEQOBJECT_H

#include "platform/remote/jivremotemetaobject.h"

#include <QMetaMethod>
#include <QObject>

template<typename Base>
class JivRemoteQObject : public Base, public JivRemoteMetaObject
{
public:
    explicit JivRemoteQObject(const QString& uri) : Base(), JivRemoteMetaObject(this, &Base::staticMetaObject, uri) {}
    ~JivRemoteQObject() override { shutdown(); }

    const QMetaObject* metaObject() const override { return remoteMetaObject(); }

    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override
    {
        id = Base::qt_metacall(call, id, arguments);
        return id < 0 ? id : remoteMetacall(call, id, arguments);
    }

protected:
    void connectNotify(const QMetaMethod& signal) override
    {
        Base::connectNotify(signal);
        signalConnected(signal);
    }
    bool hasReceivers(const QMetaMethod& signal) const override { return Base::isSignalConnected(signal); }
};

#endif // JIVREMOTEQOBJECT_H
