// The small graph the product tests run in: a source whose outputs the test emits on and
// frames, and a recorder (BaseTestRecorder of basetestgraph.h) that keeps every object and
// sync event it receives, per input.
// Everything runs in direct mode: emissions are processed at once on the test's thread.
#ifndef PRODUCTSTESTGRAPH_H
#define PRODUCTSTESTGRAPH_H

#include "tests/base/basetestgraph.h"
#include "platform/keel/jivdefaultoperation.h"
#include "platform/keel/jivoperationcompound.h"
#include "platform/keel/jivoutputsocket.h"

#include <QStringList>
#include <memory>

class VariantSource : public JivDefaultOperation
{
    Q_OBJECT
public:
    explicit VariantSource(const QStringList& outputs)
    {
        for (const QString& name : outputs)
            addSocket(new JivOutputSocket(name));
    }
    void process() override {}
    void send(const JivVariant& value, int output = 0) { outputAt(output)->emitObject(value); }
    void start(int output = 0) { outputAt(output)->startMany(); }
    void end(int output = 0) { outputAt(output)->endMany(); }
};

// Owns a compound (direct mode unless told otherwise) with the operations added to it;
// stops it at the end.
class DirectGraph
{
public:
    explicit DirectGraph(JivOperation::ExecutionMode mode = JivOperation::Direct) : _compound(new JivOperationCompound)
    {
        _compound->setObjectName(QStringLiteral("graph"));
        _compound->setExecutionMode(mode);
    }
    ~DirectGraph()
    {
        if (_compound->state() != JivOperation::Stopped)
            stop();
    }
    template<class T>
    T* add(T* operation, const QString& name)
    {
        operation->setObjectName(name);
        _compound->addOperation(operation);
        return operation;
    }
    static void connect(JivOperation* from, const QString& output, JivOperation* to, const QString& input)
    {
        if (!from->connectOutput(output, to, input))
            qFatal("cannot connect %s to %s", qPrintable(output), qPrintable(input));
    }
    void start() { _compound->execute(); }
    void pause()
    {
        _compound->pause();
        _compound->wait(JivOperation::Paused, 5000);
    }
    void stop()
    {
        _compound->stop();
        _compound->wait(JivOperation::Stopped, 5000);
    }
    JivOperationCompound* compound() const { return _compound.get(); }

private:
    std::unique_ptr<JivOperationCompound> _compound;
};

#endif // PRODUCTSTESTGRAPH_H
