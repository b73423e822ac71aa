/*
 * Keeps an operation's input and output sockets in two lists and holds each socket's stored index
 * equal to its place in its list. Adding appends, while removal goes through forgetSocket() and
 * then reindex(), which renumbers what is left and tells the flow controller. Emitting and reading
 * look sockets up by index and do nothing, or give an empty value, when there is no such socket.
 */
#include "platform/keel/jivbasicoperation.h"

#include "platform/keel/jivflowcontroller.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoutputsocket.h"

#include <algorithm>

JivBasicOperation::JivBasicOperation(QObject* parent) : JivOperation(parent) {}

JivBasicOperation::~JivBasicOperation()
{
    std::vector<JivInputSocket*> inputs;
    std::vector<JivOutputSocket*> outputs;
    // The lists are emptied first, so a forgetSocket() call that arrives during the deletions
    // finds nothing and returns before reindex().
    inputs.swap(_inputs);
    outputs.swap(_outputs);
    for (JivInputSocket* socket : inputs) {
        socket->setOwner(nullptr, -1);
        // The subclass part of this object is already destroyed here, so the inputs must let go of
        // a controller it supplied.
        socket->setFlowController(nullptr);
        delete socket;
    }
    for (JivOutputSocket* socket : outputs) {
        socket->setOwner(nullptr, -1);
        delete socket;
    }
}

void JivBasicOperation::addSocket(JivInputSocket* socket)
{
    if (!socket || std::find(_inputs.begin(), _inputs.end(), socket) != _inputs.end())
        return;
    // The socket enters the list before its owner is set because its index is the new size less
    // one. The controller is told last, when list, owner and index agree.
    _inputs.push_back(socket);
    socket->setOwner(this, int(_inputs.size()) - 1);
    JivFlowController* flow = flowController();
    socket->setFlowController(flow);
    if (flow)
        flow->inputsChanged();
}

void JivBasicOperation::addSocket(JivOutputSocket* socket)
{
    if (!socket || std::find(_outputs.begin(), _outputs.end(), socket) != _outputs.end())
        return;
    _outputs.push_back(socket);
    socket->setOwner(this, int(_outputs.size()) - 1);
}

void JivBasicOperation::removeSocket(JivSocket* socket)
{
    // A socket of another operation is left alone. After a removal the socket has no owner, and
    // deleting it is up to the caller.
    if (!socket || socket->owner() != this)
        return;
    forgetSocket(socket);
}

void JivBasicOperation::forgetSocket(JivSocket* socket)
{
    if (socket->isInput()) {
        auto* input = static_cast<JivInputSocket*>(socket);
        auto it = std::find(_inputs.begin(), _inputs.end(), input);
        if (it == _inputs.end())
            return;
        _inputs.erase(it);
        input->setOwner(nullptr, -1);
        input->setFlowController(nullptr);
    } else {
        auto* output = static_cast<JivOutputSocket*>(socket);
        auto it = std::find(_outputs.begin(), _outputs.end(), output);
        if (it == _outputs.end())
            return;
        _outputs.erase(it);
        output->setOwner(nullptr, -1);
    }
    // Later sockets move down one place: after input 1 of 0, 1, 2 is taken out, the former input 2
    // must answer to index 1.
    reindex();
}

void JivBasicOperation::reindex()
{
    for (std::size_t i = 0; i < _inputs.size(); ++i)
        _inputs[i]->setOwner(this, int(i));
    for (std::size_t i = 0; i < _outputs.size(); ++i)
        _outputs[i]->setOwner(this, int(i));
    // Runs after the removal of an output too, since both lists share this method.
    if (JivFlowController* flow = flowController())
        flow->inputsChanged();
}

JivInputSocket* JivBasicOperation::inputAt(int index) const
{
    return index >= 0 && index < int(_inputs.size()) ? _inputs[std::size_t(index)] : nullptr;
}

JivOutputSocket* JivBasicOperation::outputAt(int index) const
{
    return index >= 0 && index < int(_outputs.size()) ? _outputs[std::size_t(index)] : nullptr;
}

void JivBasicOperation::emitObject(const JivVariant& value, int outputIndex)
{
    if (JivOutputSocket* output = outputAt(outputIndex))
        output->emitObject(value);
}

void JivBasicOperation::sendOnRange(int first, int last, JivFlowItem::Kind kind)
{
    int count = outputCount();
    // With three outputs, (0, -1) and (0, 9) both cover 0 to 2, and (-4, 1) covers 0 and 1.
    // Without outputs last becomes -1 and the loop does not run.
    if (last < 0 || last >= count)
        last = count - 1;
    for (int i = std::max(first, 0); i <= last; ++i)
        _outputs[std::size_t(i)]->sendNow(JivVariant(), kind);
}

void JivBasicOperation::startMany(int first, int last)
{
    // The marker carries an empty value; its kind alone tells receivers that a group begins.
    sendOnRange(first, last, JivFlowItem::StartInput);
}

void JivBasicOperation::endMany(int first, int last)
{
    sendOnRange(first, last, JivFlowItem::EndInput);
}

JivVariant JivBasicOperation::readInput(int index) const
{
    JivInputSocket* socket = inputAt(index);
    return socket ? socket->firstObject() : JivVariant();
}
