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
 * child object unsubscribes every subscribed signal that has no receiver left. Signal
 * frames are delivered in the channel's I/O thread: receivers connected directly run
 * there (they must be thread-safe), the others get a queued call in their own thread.
 * After the channel connects again the subscriptions are renewed.
 *
 * Life cycle and threads: lives in the thread that made it (the timer runs there);
 * shutdown(), called by the proxy's destructor before its QObject part goes, ends the
 * connection and joins the I/O thread, so no signal arrives at a half-destroyed object.
 */
#ifndef JIVREMOTEMETAOBJECT_H
#define JIVREMOTEMETAOBJECT_H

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
