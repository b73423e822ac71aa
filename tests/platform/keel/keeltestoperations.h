// Small operations that the runtime tests build graphs of: a source the test emits on,
// a recorder that logs what its process() and syncEvent() see, and a pass-through.
#ifndef KEELTESTOPERATIONS_H
#define KEELTESTOPERATIONS_H

#include "platform/keel/jivdefaultoperation.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoperationcompound.h"
#include "platform/keel/jivoutputsocket.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>
#include <atomic>

// Emits nothing by itself; the test calls emit() and frame() on its outputs.
class TestSource : public JivDefaultOperation
{
    Q_OBJECT
public:
    explicit TestSource(const QStringList& outputs = {QStringLiteral("out")})
    {
        for (const QString& name : outputs)
            addSocket(new JivOutputSocket(name));
    }
    // Has nothing to do, because the test's own calls to send(), start() and end() drive the
    // outputs.
    void process() override {}
    void send(int value, int output = 0) { outputAt(output)->emitObject(JivVariant(value)); }
    // start() and end() mark the bounds of a frame on one output. A test calls send() between them
    // to put objects inside it, or without them for single objects.
    void start(int output = 0) { outputAt(output)->startMany(); }
    void end(int output = 0) { outputAt(output)->endMany(); }
};

// Logs passes as "p<group>:<values>" and events as "S<group>"/"E<group>", and
// "stopped" at operationStopped(). Optionally forwards the first object of each pass.
class TestRecorder : public JivDefaultOperation
{
    Q_OBJECT
public:
    struct Input
    {
        QString name;
        int group;
    };
    explicit TestRecorder(const QList<Input>& inputs = {{QStringLiteral("in"), 0}}, const QList<Input>& outputs = {})
    {
        for (const Input& in : inputs) {
            auto* socket = new JivInputSocket(in.name);
            socket->setGroupId(in.group);
            // An optional input may have no object in a pass, which is why process() tests each
            // value it reads before using it.
            socket->setOptional(true);
            addSocket(socket);
        }
        for (const Input& out : outputs) {
            auto* socket = new JivOutputSocket(out.name);
            socket->setGroupId(out.group);
            addSocket(socket);
        }
    }

    // Reads the inputs and logs the pass, then measures how many passes overlap, and only then
    // throws or forwards. A pass that throws is therefore still logged and counted, but forwards
    // nothing.
    void process() override
    {
        QStringList values;
        // A negative value means that no object has been found yet, so test values should be 0 or
        // more. With -5 and then 3, both are logged but first ends as 3.
        int first = -1;
        for (int i = 0; i < inputCount(); ++i) {
            JivVariant v = readInput(i);
            if (v.isValid()) {
                values.append(QString::number(v.value<int>()));
                if (first < 0)
                    first = v.value<int>();
            }
        }
        // Values 3 and 4 in group 0 give "p0:3,4", and a pass without objects gives "p0:". The
        // entry is written before the delay, so a test can see a pass that is still running.
        append(QStringLiteral("p%1:%2").arg(activeInputGroup()).arg(values.join(QLatin1Char(','))));
        if (passDelayMs > 0)
            QThread::msleep(passDelayMs);
        int running = concurrent.fetch_add(1) + 1;
        int seen = maxConcurrent.load();
        // Raises the maximum without a lock. A failed exchange reloads seen, so if this pass
        // counts 2 while another thread stores 3, the loop ends and the 3 stays.
        while (running > seen && !maxConcurrent.compare_exchange_weak(seen, running)) {
        }
        // Sleeps while the pass is counted as running, which gives passes on other threads time to
        // overlap with it and show up in maxConcurrent.
        if (passDelayMs > 0)
            QThread::msleep(passDelayMs);
        concurrent.fetch_sub(1);
        passes.fetch_add(1);
        if (first == throwOn)
            throw JivExecutionException(QStringLiteral("Cannot take %1.").arg(first));
        if (forward)
            for (int i = 0; i < outputCount(); ++i)
                emitObject(JivVariant(first), i);
    }

    void syncEvent(JivFlowController::SyncEvent* event) override
    {
        // Any event type other than StartInput is logged as "E", while the emission below is tied
        // to EndInput itself.
        append(QStringLiteral("%1%2").arg(event->type() == JivFlowController::StartInput ? "S" : "E").arg(event->groupId()));
        if (emitAtEnd >= 0 && event->type() == JivFlowController::EndInput && outputCount() > 0)
            emitObject(JivVariant(emitAtEnd), 0);
    }

    void operationStopped() override
    {
        append(QStringLiteral("stopped"));
        JivDefaultOperation::operationStopped();
    }

    void aboutToChangeState(JivOperation::State s) override
    {
        QMutexLocker lock(&mutex);
        states.append(s);
    }

    // Runs the base check first, so a check that fails there leaves no entry. One that fails
    // through failCheck is recorded before it throws, and the lock is released as the exception
    // leaves.
    void check(bool reset) override
    {
        JivDefaultOperation::check(reset);
        QMutexLocker lock(&mutex);
        checks.append(reset);
        if (failCheck)
            throw JivExecutionException(QStringLiteral("Not configured."));
    }

    void append(const QString& entry)
    {
        // The mutex is not recursive, so append() must not be called by code that already holds
        // it.
        QMutexLocker lock(&mutex);
        entries.append(entry);
    }
    QStringList log() const
    {
        // Returns a copy made under the lock, so the test can read it while passes on other
        // threads go on logging.
        QMutexLocker lock(&mutex);
        return entries;
    }
    QList<JivOperation::State> stateLog() const
    {
        QMutexLocker lock(&mutex);
        return states;
    }

    mutable QMutex mutex;
    QStringList entries;
    QList<JivOperation::State> states;
    QList<bool> checks;
    // This and the other plain settings below are read without a lock, so set them before the
    // graph runs.
    bool failCheck = false;
    bool forward = false;
    // The default differs from the -1 that a pass without objects yields, so such a pass does not
    // throw.
    int throwOn = -1000;
    // A negative value turns the emission off, and 0 is a valid object to emit.
    int emitAtEnd = -1;
    unsigned passDelayMs = 0;
    std::atomic<int> concurrent{0};
    std::atomic<int> maxConcurrent{0};
    std::atomic<int> passes{0};
};

// One input, one output, forwards every object; frames pass by the group tie.
class TestPass : public JivDefaultOperation
{
    Q_OBJECT
public:
    TestPass()
    {
        addSocket(new JivInputSocket(QStringLiteral("in")));
        addSocket(new JivOutputSocket(QStringLiteral("out")));
    }
    void process() override { emitObject(readInput(0), 0); }
};

// Builds graphs in a compound so that one call starts or stops them all.
inline JivOperationCompound* makeGraph(JivOperation::ExecutionMode mode)
{
    // The graph gets no parent here, so the caller has to delete it.
    auto* graph = new JivOperationCompound;
    graph->setObjectName(QStringLiteral("graph"));
    graph->setExecutionMode(mode);
    return graph;
}

// Returns the operation with its own type, so a test can create, name and add it in one expression
// and still reach members such as log() or send().
template<class T>
T* adopt(JivOperationCompound* graph, T* operation, const QString& name)
{
    operation->setObjectName(name);
    graph->addOperation(operation);
    return operation;
}

#endif // KEELTESTOPERATIONS_H
