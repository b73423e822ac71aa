/*
 * Delivers items to the connected inputs and keeps the link between an output and its inputs. The
 * emit and frame methods go through sendNow(), which delivers under this output's _mutex and runs
 * the collected batch once that is released. A connection is recorded twice, in _targets here and
 * in the input's _source; both change under the process-wide topology mutex, which is taken before
 * an output's _mutex.
 */
#include "platform/keel/jivoutputsocket.h"

#include "platform/keel/jivflowbatch.h"
#include "platform/keel/jivflowcontroller.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoperation.h"

#include <algorithm>

JivOutputSocket::Tap::~Tap() = default;

JivOutputSocket::JivOutputSocket(const QString& name) : JivSocket(name) {}

JivOutputSocket::~JivOutputSocket()
{
    if (JivOperation* operation = owner())
        operation->forgetSocket(this);
    disconnectAll();
    std::vector<Tap*> taps;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Swapped out so that outputDeleted() runs without the lock: a tap calling removeTap()
        // from there would otherwise block on a mutex its own thread holds.
        taps.swap(_taps);
    }
    for (Tap* tap : taps)
        tap->outputDeleted(this);
}

std::mutex& JivOutputSocket::topologyMutex()
{
    static std::mutex mutex;
    return mutex;
}

void JivOutputSocket::emitObject(const JivVariant& value)
{
    sendNow(value, JivFlowItem::Object);
}

void JivOutputSocket::startMany()
{
    sendNow(JivVariant(), JivFlowItem::StartInput);
}

void JivOutputSocket::endMany()
{
    sendNow(JivVariant(), JivFlowItem::EndInput);
}

void JivOutputSocket::startDelay()
{
    sendNow(JivVariant(), JivFlowItem::DelayStart);
}

void JivOutputSocket::endDelay()
{
    sendNow(JivVariant(), JivFlowItem::DelayEnd);
}

void JivOutputSocket::sendNow(const JivVariant& value, JivFlowItem::Kind kind)
{
    JivFlowBatch batch;
    send(value, kind, batch);
    // send() has released _mutex by now, so deferred work may emit on this same output again
    // without deadlock.
    batch.run();
}

void JivOutputSocket::send(const JivVariant& value, JivFlowItem::Kind kind, JivFlowBatch& batch)
{
    // The lock makes one emission reach all receivers as one step, so that concurrent
    // emitters on this output are seen in the same order everywhere. Blocking on a full
    // receiver queue happens under it too, which holds back the other emitters of this
    // output, as it should.
    std::lock_guard<std::mutex> lock(_mutex);
    for (JivInputSocket* input : _targets)
        input->receive(value, kind, batch);
    if (kind == JivFlowItem::Object)
        for (Tap* tap : _taps)
            batch.addTap(tap, value);
}

bool JivOutputSocket::connectInput(JivInputSocket* input)
{
    if (!input)
        return false;
    std::lock_guard<std::mutex> topology(topologyMutex());
    JivOutputSocket* old = input->source();
    // Connecting the same pair again succeeds without a second entry in _targets, which would
    // deliver each item twice.
    if (old == this)
        return true;
    // An input has one source, so the old output drops it first. disconnectInput() would not do
    // here: it locks the topology mutex, which this thread already holds.
    if (old)
        old->disconnectLocked(input);
    connectLocked(input);
    return true;
}

void JivOutputSocket::connectLocked(JivInputSocket* input)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _targets.push_back(input);
    }
    input->_source.store(this, std::memory_order_release);
    if (JivFlowController* flow = input->flowController())
        flow->topologyChanged();
}

void JivOutputSocket::disconnectLocked(JivInputSocket* input)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _targets.erase(std::remove(_targets.begin(), _targets.end(), input), _targets.end());
    }
    if (input->source() == this)
        input->_source.store(nullptr, std::memory_order_release);
    if (JivFlowController* flow = input->flowController())
        flow->topologyChanged();
}

void JivOutputSocket::disconnectInput(JivInputSocket* input)
{
    if (!input)
        return;
    std::lock_guard<std::mutex> topology(topologyMutex());
    // Checked under the topology lock, so the input cannot move to another output in between; one
    // fed by another output is left alone.
    if (input->source() == this)
        disconnectLocked(input);
}

void JivOutputSocket::disconnectAll()
{
    std::lock_guard<std::mutex> topology(topologyMutex());
    std::vector<JivInputSocket*> targets;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Works on a copy, because disconnectLocked() takes _mutex itself and erases from
        // _targets, which would invalidate a loop over it.
        targets = _targets;
    }
    for (JivInputSocket* input : targets)
        disconnectLocked(input);
}

QList<JivInputSocket*> JivOutputSocket::connectedInputs() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return QList<JivInputSocket*>(_targets.begin(), _targets.end());
}

bool JivOutputSocket::isConnected() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return !_targets.empty();
}

void JivOutputSocket::addTap(Tap* tap)
{
    if (!tap)
        return;
    std::lock_guard<std::mutex> lock(_mutex);
    // A tap added twice is kept once, so it sees each object once.
    if (std::find(_taps.begin(), _taps.end(), tap) == _taps.end())
        _taps.push_back(tap);
}

void JivOutputSocket::removeTap(Tap* tap)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _taps.erase(std::remove(_taps.begin(), _taps.end(), tap), _taps.end());
}
