// Test support for the operations of tarnbase: one operation under test in a compound
// that runs in the direct (synchronous, deterministic) execution mode, a feeder whose
// outputs drive the operation's inputs, and taps that record what its outputs emit.
//
//     BaseTestGraph graph(new TarnImageOverlapper);
//     graph.feed("image");                    // a feeder output to input "image"
//     graph.tap("image");                     // record output "image"
//     graph.start();                          // check(true), Running
//     graph.send("image", frame);             // processed before send() returns
//     graph.emitted("image"), graph.errors()  // what came out, the errors of process()
//     graph.stop();
//
// The graph owns the operation. Errors of process() do not reach the test as
// exceptions: the runtime reports them as errorOccured, which errors() collects.
//
// The taps see objects only. Where a test needs the frames (StartInput / EndInput) in
// their order among the objects, or receives from several operations, it adds a
// BaseTestRecorder to the graph (or to a compound of its own) and connects to its inputs.
#ifndef BASETESTGRAPH_H
#define BASETESTGRAPH_H

#include "platform/keel/jivdefaultoperation.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoperationcompound.h"
#include "platform/keel/jivoutputsocket.h"
#include "core/observation/tarnobservation.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTest>
#include <memory>

// Records every object emitted on the outputs it is added to.
class BaseTestTap : public JivOutputSocket::Tap
{
public:
    void tapped(const JivVariant& value) override { values.append(value); }
    void outputDeleted(JivOutputSocket*) override {}
    QList<JivVariant> values;
};

// An operation without inputs whose outputs the test emits on.
class BaseTestFeeder : public JivDefaultOperation
{
    Q_OBJECT
public:
    void process() override {}
};

// One optional input per name, each in a group of its own (distinct negative group ids
// keep them independent), so that every object and frame event is appended to one list
// in arrival order: per item the input's index and name, and the object, or an invalid
// variant with the event "S" (start) / "E" (end). The list is locked for graphs that run
// in threads; read entries directly only once the graph is stopped or runs direct.
class BaseTestRecorder : public JivDefaultOperation
{
    Q_OBJECT
public:
    struct Entry
    {
        int input = 0;
        QString name;
        JivVariant object;
        QString event;
    };

    explicit BaseTestRecorder(const QStringList& inputs)
    {
        int group = -1;
        for (const QString& name : inputs) {
            auto* socket = new JivInputSocket(name);
            socket->setOptional(true);
            socket->setGroupId(group--);
            addSocket(socket);
        }
    }
    void process() override
    {
        const int input = -activeInputGroup() - 1;
        QMutexLocker lock(&mutex);
        entries.append({input, socketName(inputAt(input)), inputAt(input)->firstObject(), QString()});
    }
    void syncEvent(JivFlowController::SyncEvent* event) override
    {
        const int input = -event->groupId() - 1;
        QMutexLocker lock(&mutex);
        entries.append({input, socketName(inputAt(input)), JivVariant(),
                        event->type() == JivFlowController::StartInput ? QStringLiteral("S") : QStringLiteral("E")});
    }
    // For graphs that run in threads: the number of objects received so far.
    int objectCount(int input = 0) const
    {
        QMutexLocker lock(&mutex);
        int count = 0;
        for (const Entry& e : entries)
            count += e.input == input && e.event.isEmpty() ? 1 : 0;
        return count;
    }
    // The objects of one input, in order.
    QList<JivVariant> objects(int input = 0) const
    {
        QMutexLocker lock(&mutex);
        QList<JivVariant> result;
        for (const Entry& e : entries)
            if (e.input == input && e.event.isEmpty())
                result.append(e.object);
        return result;
    }
    // The items of one input as text: type names ("SideEdge") or "S"/"E", for sequence tests.
    QStringList sequence(int input = 0) const
    {
        QMutexLocker lock(&mutex);
        QStringList result;
        for (const Entry& e : entries) {
            if (e.input != input)
                continue;
            if (!e.event.isEmpty())
                result.append(e.event);
            else if (Tarn::isObservationType(e.object.type()))
                result.append(QString::fromLatin1(Tarn::typeName(e.object.type())).remove(QStringLiteral("Tarn")).remove(QStringLiteral("Observation")));
            else
                result.append(QStringLiteral("0x%1").arg(e.object.type(), 0, 16));
        }
        return result;
    }

    mutable QMutex mutex;
    QList<Entry> entries;
};

class BaseTestGraph
{
public:
    explicit BaseTestGraph(JivOperation* operation)
        : _graph(new JivOperationCompound)
        , _operation(operation)
    {
        _graph->setObjectName(QStringLiteral("graph"));
        _graph->setExecutionMode(JivOperation::Direct);
        _feeder = new BaseTestFeeder;
        _feeder->setObjectName(QStringLiteral("feeder"));
        _graph->addOperation(_feeder);
        _operation->setObjectName(QStringLiteral("operation"));
        _graph->addOperation(_operation);
        QObject::connect(_graph.get(), &JivOperation::errorOccured,
                         [this](JivOperation*, const QString& message) { _errors.append(message); });
    }

    ~BaseTestGraph()
    {
        if (_graph->state() != JivOperation::Stopped)
            stop();
    }

    JivOperation* operation() const { return _operation; }
    JivOperationCompound* compound() const { return _graph.get(); }

    // Gives the operation's input a feeder output of the same name.
    void feed(const QString& input)
    {
        auto* output = new JivOutputSocket(input);
        _feeder->addSocket(output);
        QVERIFY(_operation->input(input));
        QVERIFY(JivOperation::connectOutput(output, _operation->input(input)));
        _feeds.insert(input, output);
    }

    // Records the operation's output.
    void tap(const QString& output)
    {
        auto tap = std::make_shared<BaseTestTap>();
        QVERIFY(_operation->output(output));
        _operation->output(output)->addTap(tap.get());
        _taps.insert(output, tap);
    }

    void start() { _graph->execute(); }
    void stop()
    {
        _graph->stop();
        _graph->wait(JivOperation::Stopped, 20000);
    }

    void send(const QString& input, const JivVariant& value) { _feeds.value(input)->emitObject(value); }

    QList<JivVariant> emitted(const QString& output) const
    {
        auto tap = _taps.value(output);
        return tap ? tap->values : QList<JivVariant>();
    }
    void clearEmitted()
    {
        for (auto& tap : _taps)
            tap->values.clear();
    }
    QStringList errors() const { return _errors; }
    void clearErrors() { _errors.clear(); }

private:
    // Declared first, destroyed last: the outputs tell their taps when they go.
    QHash<QString, std::shared_ptr<BaseTestTap>> _taps;
    std::unique_ptr<JivOperationCompound> _graph;
    BaseTestFeeder* _feeder = nullptr;
    JivOperation* _operation = nullptr;
    QHash<QString, JivOutputSocket*> _feeds;
    QStringList _errors;
};

#endif // BASETESTGRAPH_H
