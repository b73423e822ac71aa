/*
 * Passes input reports from the driver on as trigger objects. Setting a driver registers this
 * operation as its listener and fits the number of outputs to the driver's inputs; after that,
 * work arrives through inputTriggered() and not through process().
 */
#include "platform/plugins/jivops/jivioinputoperation.h"

#include "platform/keel/jivoutputsocket.h"

JivIoInputOperation::JivIoInputOperation()
{
    addSocket(new JivOutputSocket(QStringLiteral("output0")));
}

JivIoInputOperation::~JivIoInputOperation() = default;

const JivMetaObject* JivIoInputOperation::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"JivIoInputOperation", 0, true};
    return &meta;
}

void JivIoInputOperation::driverChanged()
{
    if (driver())
        driver()->setListener(this);
    matchOutputs();
}

void JivIoInputOperation::matchOutputs()
{
    const int wanted = qMax(1, driver() ? driver()->inputCount() : 1);
    while (outputCount() > wanted) {
        JivOutputSocket* last = outputAt(outputCount() - 1);
        removeSocket(last);
        delete last;
    }
    // New sockets are named by their index: going from one output to three adds "output1" and
    // "output2".
    while (outputCount() < wanted)
        addSocket(new JivOutputSocket(QStringLiteral("output%1").arg(outputCount())));
}

void JivIoInputOperation::check(bool reset)
{
    JivIoOperation::check(reset);
    // Fitted again at a resetting start, because the driver's input count can change after the
    // driver was set.
    if (reset)
        matchOutputs();
}

void JivIoInputOperation::process() {}

void JivIoInputOperation::inputTriggered(int input)
{
    if (state() == Running)
        emitObject(JivVariant(true), input);
}
