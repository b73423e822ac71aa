/*
 * JivPisoOperation ("JivPisoOperation"): parallel in, serial out.
 *
 * Inputs "input0" ... "input<n-1>" (dynamicInputCount n, all optional, group 0), outputs
 * "output0" and "output1".
 *
 * Default mode (operationMode not "SynchronousMode"): every object of "input0" goes to
 * "output0" unchanged; frames that arrive are passed on by the runtime's group tie and
 * the operation adds none of its own (so a defect stream keeps its product frames and
 * gets no frame per defect).
 *
 * SynchronousMode: a pass runs when every connected input holds an object; an
 * unconnected input takes its own entry of defaultValues (defaultValueMode
 * "IndividualDefaults"; with another mode it gives an invalid value). The values are then
 * emitted groupSize at a time, value k*groupSize + j on output j (inputs 2i and 2i + 1
 * on "output0" and "output1" for groupSize 2), group after group, the whole pass framed
 * once on both outputs (startMany ... endMany).
 *
 * dynamicInputCount rebuilds the inputs (connections of removed inputs are dropped) and
 * may be changed only while Stopped or Paused (protection level 1). It is at most
 * maximumDynamicInputCount: a larger number (from a damaged engine file) is cut to it
 * with a warning, as a graph that large only costs time.
 */
#ifndef JIVPISOOPERATION_H
#define JIVPISOOPERATION_H

#include "platform/keel/jivdefaultoperation.h"
#include "platform/core/jivvariant.h"

class JivPisoOperation : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(int groupSize READ groupSize WRITE setGroupSize)
    Q_PROPERTY(QString operationMode READ operationMode WRITE setOperationMode)
    Q_PROPERTY(QString defaultValueMode READ defaultValueMode WRITE setDefaultValueMode)
    Q_PROPERTY(int dynamicInputCount READ dynamicInputCount WRITE setDynamicInputCount)
    Q_PROPERTY(JivVariantList defaultValues READ defaultValues WRITE setDefaultValues)

public:
    JivPisoOperation();
    ~JivPisoOperation() override;

    static constexpr int maximumDynamicInputCount = 1024;

    const JivMetaObject* jivMetaObject() const override;
    void process() override;

    int groupSize() const { return _groupSize; }
    void setGroupSize(int size) { _groupSize = size < 1 ? 1 : size; }
    QString operationMode() const { return _operationMode; }
    void setOperationMode(const QString& mode) { _operationMode = mode; }
    QString defaultValueMode() const { return _defaultValueMode; }
    void setDefaultValueMode(const QString& mode) { _defaultValueMode = mode; }
    int dynamicInputCount() const { return inputCount(); }
    void setDynamicInputCount(int count);
    JivVariantList defaultValues() const { return _defaultValues; }
    void setDefaultValues(const JivVariantList& values) { _defaultValues = values; }

private:
    int _groupSize = 1;
    QString _operationMode;
    QString _defaultValueMode;
    JivVariantList _defaultValues;
};

#endif // JIVPISOOPERATION_H
