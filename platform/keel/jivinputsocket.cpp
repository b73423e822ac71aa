/*
 * Connects an input to its source and passes each arriving item on, either straight through a
 * proxy's output or into the owner's flow controller.
 */
#include "platform/keel/jivinputsocket.h"

#include "platform/keel/jivflowbatch.h"
#include "platform/keel/jivflowcontroller.h"
#include "platform/keel/jivoperation.h"
#include "platform/keel/jivoutputsocket.h"

JivInputSocket::JivInputSocket(const QString& name) : JivSocket(name) {}

JivInputSocket::~JivInputSocket()
{
    if (JivOperation* operation = owner())
        operation->forgetSocket(this);
    setSource(nullptr);
}

void JivInputSocket::setGroupId(int groupId)
{
    JivSocket::setGroupId(groupId);
    if (_flow)
        _flow->topologyChanged();
}

void JivInputSocket::setSource(JivOutputSocket* output)
{
    if (output) {
        output->connectInput(this);
        return;
    }
    // The source is looked up under the same lock that disconnectLocked() needs, so both steps see
    // one topology.
    std::lock_guard<std::mutex> topology(JivOutputSocket::topologyMutex());
    if (JivOutputSocket* old = source())
        old->disconnectLocked(this);
}

JivVariant JivInputSocket::firstObject() const
{
    return JivFlowController::currentObject(this);
}

void JivInputSocket::receive(const JivVariant& value, JivFlowItem::Kind kind, JivFlowBatch& batch)
{
    // Forwarding wins over queuing; with neither target set, the item is dropped.
    if (_forward)
        _forward->send(value, kind, batch);
    else if (_flow)
        _flow->push(this, value, kind, batch);
}
