/*
 * JivRemoteSignalRelay: forwards one signal of a served object to the clients that
 * subscribed to it.
 *
 * The relay is connected directly to the signal, so it runs in whatever thread emits it
 * (a processing thread for observations): it turns the arguments into one Signal frame,
 * encoded once however many clients listen, and pushes it onto each subscriber's send
 * queue, waking that client's connection when its queue had been idle. Nothing in it waits
 * for a client. The signal is connected while at least one client is subscribed.
 *
 * Life cycle: made and changed by the server in its I/O thread; destroyed with the server,
 * after the served object stopped emitting (a relay cannot be destroyed safely while
 * another thread is inside it). Thread safety: the subscriber list is locked; forwarding
 * may run in several threads at once. A relay reaches the emitting threads through the
 * sender's connection list, which Qt orders out of the sanitizer's sight, so each
 * connection is also published through a release/acquire pair of the relay's own.
 */
#ifndef JIVREMOTESIGNALRELAY_H
#define JIVREMOTESIGNALRELAY_H

#include "platform/remote/jivremoteglobal.h"

#include <QByteArray>
#include <QHash>
#include <QMetaMethod>
#include <QMutex>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

class JivRemoteSendQueue;

class JivRemoteSignalRelay : public QObject
{
public:
    struct Subscriber
    {
        std::shared_ptr<JivRemoteSendQueue> queue;
        std::function<void()> wake;   // asks the client's connection to send
    };

    JivRemoteSignalRelay(QObject* sender, const QByteArray& path, const QMetaMethod& signal, bool droppable);
    ~JivRemoteSignalRelay() override;

    void subscribe(quint64 client, const Subscriber& subscriber);
    void unsubscribe(quint64 client);
    int subscriberCount() const;
    qint64 forwardedCount() const;

    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override;

private:
    void forward(void** arguments);

    QObject* _sender;
    const QByteArray _path;
    const QMetaMethod _signal;
    const bool _droppable;
    mutable std::mutex _mutex;
    QHash<quint64, Subscriber> _subscribers;
    bool _connected = false;
    qint64 _forwarded = 0;
};

#endif // JIVREMOTESIGNALRELAY_H
