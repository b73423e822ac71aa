#include "platform/keel/jivdefaultoperation.h"


#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/core/jivlog.h"
#include "platform/keel/jivoperationlifetime.h"

JivDefaultOperation::JivDefaultOperation(QObject* parent) : JivBasicOperation(parent), _flow(new JivFlowController(this)) {}

JivDefaultOperation::~JivDefaultOperation()
{
    State s = state();
    if (s != Stopped) {
        // Deleting a running operation is the caller's mistake; still end the threads
        // before the controller goes.
        jivLog(logModule(), QtWarningMsg, "%s",
               QStringLiteral("Operation \"%1\" deleted while not stopped.").arg(objectName()).toLocal8Bit().constData());
        _flow->stopAccepting();
    }
    _flow->join();
    for (int i = 0; i < inputCount(); ++i)
        inputAt(i)->setFlowController(nullptr);
    JivOperationLifetime::Exclusive lifetime;
    delete _flow;
    _flow = nullptr;
}

int JivDefaultOperation::activeInputGroup() const
{
    return _flow->activeInputGroup();
}

void JivDefaultOperation::setThreadCount(int count)
{
    _threadCount = count < 1 ? 1 : count;
}

int JivDefaultOperation::effectiveThreadCount() const
{
    return _threadingCapabilities != 0 && _threadCount > 1 ? _threadCount : 1;
}

void JivDefaultOperation::admitNextPass()
{
    _flow->admitNextPass();
}

void JivDefaultOperation::waitForEarlierPasses()
{
    _flow->waitForEarlierPasses();
}

int JivDefaultOperation::queuedObjects() const
{
    return _flow->queuedObjects();
}

qint64 JivDefaultOperation::busyNanoseconds() const
{
    return _flow->busyNanoseconds();
}

void JivDefaultOperation::startSource(bool) {}

void JivDefaultOperation::stopSource() {}

void JivDefaultOperation::beginStart()
{
    if (state() != Stopped)
        return;
    _flow->prepareStart(executionMode() == Direct, effectiveThreadCount());
    changeState(Starting, {Stopped});
}

void JivDefaultOperation::completeStart()
{
    if (!changeState(Running, {Starting}))
        return;
    _flow->startWorkers();
    _flow->wake();
}

void JivDefaultOperation::startSources(bool reset)
{
    if (state() == Running)
        startSource(reset);
}

void JivDefaultOperation::beginStop()
{
    // The upstream set is fixed while the graph stops; resolve it before anyone can
    // finish, so that no operation completes before it knows whom to wait for.
    _flow->setUpstream(upstreamOperations());
    JivOperation::beginStop();
}

void JivDefaultOperation::kick()
{
    // kick() follows the marking of the whole graph, so only now may a stop look at
    // whether its upstream is still stopping.
    State s = state();
    if (s == Stopping || s == Interrupted)
        _flow->armStop();
    _flow->wake();
}

void JivDefaultOperation::finishPause()
{
    bool paused = false;
    {
        std::lock_guard<std::recursive_mutex> transition(transitionMutex());
        if (state() != Pausing)
            return;
        stopSource();
        callGuarded([this] { aboutToChangeState(Paused); });
        storeState(Paused);
        paused = true;
    }
    if (paused)
        notifyParent();
}

void JivDefaultOperation::finishStop()
{
    stopSource();
    callGuarded([this] { operationStopped(); });
    // Whom to tell is resolved before the state says Stopped: from then on a waiter may
    // already be deleting this operation, so nothing of it is touched but its base
    // members, and other operations are reached under the lifetime lock that their
    // destruction takes.
    std::vector<JivFlowController*> downstream = downstreamControllers();
    JivOperationLifetime::Shared lifetime;
    {
        std::lock_guard<std::recursive_mutex> transition(transitionMutex());
        callGuarded([this] { aboutToChangeState(Stopped); });
        int dropped = _flow->stopAccepting();
        if (dropped > 0)
            jivLog(logModule(), QtWarningMsg, "%s",
                   QStringLiteral("Operation \"%1\" stopped with %2 objects that could not be processed.")
                       .arg(objectName())
                       .arg(dropped)
                       .toLocal8Bit()
                       .constData());
        storeState(Stopped);
    }
    for (JivFlowController* controller : downstream)
        controller->wake();
    notifyParent();
}

QVariant JivDefaultOperation::property(const char* name) const
{
    if (!_settingsGuarded)
        return JivBasicOperation::property(name);
    JivWriteLocker lock(&_processLock);
    return JivBasicOperation::property(name);
}

bool JivDefaultOperation::setProperty(const char* name, const QVariant& value)
{
    if (!_settingsGuarded)
        return JivBasicOperation::setProperty(name, value);
    JivWriteLocker lock(&_processLock);
    return JivBasicOperation::setProperty(name, value);
}
