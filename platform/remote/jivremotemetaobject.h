/*
 * JivRemoteMetaObject: the remote half of a proxy (JivRemoteQObject): the channel, the
 * mirrored meta-object and the signal subscriptions.
 *
 * Construction opens the channel to "tcp://host:port/path", fetches the served object's
 * description and builds a meta-object with its members on top of the proxy's base class;
 * it throws JivException when the object cannot be reached or describes itself wrongly.
 *
 * Calls (remoteMetacall, in the calling thread):
 *   property read    a live Get of the remote getter; the value is checked against the
 *                    property's type and never cached
 *   property write   a Set; waits for the remote setter (which may stop the engine)
 *   method           with a place for the result (a direct call of a method that
 *                    returns something): a waiting Invoke; otherwise (void methods,
 *                    queued calls, a local signal connected to the slot) an Invoke
 *                    without reply, sent in call order
 *   signal           emitted locally (a signal of the proxy invoked by name)
 * Failures of waiting calls throw JivException, as a local engine's setter would.
 *
 * Signals: the first connection to a remote signal subscribes to it; a 1000 ms timer of a
 * child object unsubscribes every subscribed signal that has no receiver left. After the
 * channel connects again the subscriptions are renewed.
 *
 * Delivery: the channel's I/O thread hands each signal frame whole to the proxy's mailbox
 * (JivMailbox, a child of the proxy), and the proxy emits it from its own thread when that
 * thread's event loop runs: receivers connected directly run there, the others get Qt's
 * queued call in their own thread. So the proxy's thread must run an event loop for its
 * signals to arrive. A signal's arguments are checked against its parameter types there;
 * a signal whose values do not fit is logged and not emitted.
 *
 * Order: signals are emitted in the order the server emitted them. A signal the server
 * emitted before it answered a call is queued in the mailbox before the call returns, so
 * whatever the caller does next through the event loop comes after it; while a call waits,
 * its thread runs no signal, so none emitted after the answer is seen before the call
 * returns. A waiting call in the proxy's thread returns before the signals queued while it
 * waited are emitted: a receiver that reads a property on a change signal reads the value
 * as it is then, at least as new as the signal.
 *
 * Life cycle and threads: lives in the thread that made it (the timer and the mailbox run
 * there, and move with the proxy). shutdown(), called by the proxy's destructor before its
 * QObject part goes, closes the mailbox (queued signals are dropped), ends the connection
 * and joins the I/O thread, so no signal arrives at a half-destroyed object. A receiver may
 * delete the proxy while it handles one of its signals; the signals behind it are dropped.
 *
 * Locks: the subscription set has its own mutex (read by the I/O thread when it subscribes
 * again); everything else is the proxy's thread's, or fixed once constructed.
 */
#ifndef JIVREMOTEMETAOBJECT_H
#define JIVREMOTEMETAOBJECT_H

#include "platform/core/jivmailbox.h"
#include "platform/remote/jivremotedescription.h"
#include "platform/remote/jivremoteglobal.h"
#include "platform/remote/jivremotemessage.h"
#include "platform/remote/jivremoteobject.h"

#include <QByteArray>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QSet>
#include <QString>
#include <memory>
#include <mutex>

class JivRemoteChannel;
class JivRemoteServer;
class QObject;
class QThread;
class QTimer;

class JIVREMOTE_EXPORT JivRemoteMetaObject : public JivRemoteObject
{
public:
    static constexpr int unsubscribeIntervalMilliseconds = 1000;

    JivRemoteMetaObject(QObject* self, const QMetaObject* superClass, const QString& uri);
    ~JivRemoteMetaObject() override;

    const QMetaObject* remoteMetaObject() const { return _metaObject; }
    const JivRemoteDescription& description() const { return _description; }
    QString address() const { return _uri; }
    // Signals currently subscribed at the server (normalised signatures).
    QList<QByteArray> subscribedSignals() const;

protected:
    // id relative to the members of the mirrored meta-object.
    int remoteMetacall(QMetaObject::Call call, int id, void** arguments);
    void signalConnected(const QMetaMethod& signal);
    virtual bool hasReceivers(const QMetaMethod& signal) const = 0;
    void shutdown();

private:
    void deliverSignal(const JivRemoteMessage& message);
    void dropUnusedSignals();
    void subscribeAgain();
    JivRemoteMessage request(JivRemoteMessage::Kind kind, const QByteArray& name, const QVariantList& values = {});
    void openInProcess(const QString& className);

    QObject* _self;
    const QString _uri;
    // Before the channel: the I/O thread posts into it until the channel has joined it.
    JivMailbox _signalMailbox;
    QByteArray _path;
    JivRemoteDescription _description;
    QMetaObject* _metaObject = nullptr;
    std::unique_ptr<JivRemoteChannel> _channel;
    std::unique_ptr<JivRemoteServer> _inProcessServer;
    std::unique_ptr<QObject> _inProcessObject;
    std::unique_ptr<QThread> _inProcessThread;
    QTimer* _unsubscribeTimer = nullptr;
    QHash<QByteArray, int> _signalIndex;   // signature -> index among the members
    mutable std::mutex _subscriptionMutex;
    QSet<int> _subscribed;
};

#endif // JIVREMOTEMETAOBJECT_H
