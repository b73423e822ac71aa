/*
 * Builds the operation's inputs to a wanted count and, in process(), either forwards one object or
 * reads the inputs in order and emits them in groups across the outputs. setDynamicInputCount()
 * gives the inputs their names and order; the constructor goes through it too.
 */
#include "platform/plugins/jivops/jivpisooperation.h"

#include "platform/core/jivlog.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoutputsocket.h"

JivPisoOperation::JivPisoOperation()
{
    addSocket(new JivOutputSocket(QStringLiteral("output0")));
    addSocket(new JivOutputSocket(QStringLiteral("output1")));
    setDynamicInputCount(1);
    setProtectionLevel("dynamicInputCount", 1);
}

JivPisoOperation::~JivPisoOperation() = default;

const JivMetaObject* JivPisoOperation::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"JivPisoOperation", 0, true};
    return &meta;
}

void JivPisoOperation::setDynamicInputCount(int count)
{
    count = qMax(count, 0);
    if (count > maximumDynamicInputCount) {
        jivLog(logModule(), QtWarningMsg, "%s",
               tr("%1 inputs asked of \"%2\"; it takes at most %3.")
                   .arg(count)
                   .arg(objectName())
                   .arg(maximumDynamicInputCount)
                   .toLocal8Bit()
                   .constData());
        count = maximumDynamicInputCount;
    }
    // Inputs go from the end, so those that stay keep their names and indices. A removed socket is
    // deleted here.
    while (inputCount() > count) {
        JivInputSocket* last = inputAt(inputCount() - 1);
        removeSocket(last);
        delete last;
    }
    while (inputCount() < count) {
        auto* input = new JivInputSocket(QStringLiteral("input%1").arg(inputCount()));
        input->setOptional(true);
        addSocket(input);
    }
}

void JivPisoOperation::process()
{
    // The empty mode of a new operation takes this branch too.
    if (_operationMode != QLatin1String("SynchronousMode")) {
        emitObject(readInput(0), 0);
        return;
    }
    const bool individual = _defaultValueMode == QLatin1String("IndividualDefaults");
    const int count = inputCount();
    // With no inputs the frame is still sent, empty.
    startMany(0, -1);
    for (int first = 0; first < count; first += _groupSize) {
        // With groupSize 2 and 5 inputs the groups are 0 and 1, 2 and 3, then 4 alone. With
        // groupSize 3, input 2 is read but not emitted, as there are two outputs.
        for (int j = 0; j < _groupSize && first + j < count; ++j) {
            const int i = first + j;
            JivInputSocket* input = inputAt(i);
            JivVariant value;
            if (input->isConnected())
                value = readInput(i);
            else if (individual && i < _defaultValues.size())
                value = _defaultValues.at(i);
            if (j < outputCount())
                emitObject(value, j);
        }
    }
    endMany(0, -1);
}
