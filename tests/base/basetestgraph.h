// The graph harness of every tarnbase test: operations in a compound that runs in the
// direct (synchronous, deterministic) execution mode unless told otherwise, a feeder
// whose outputs drive the inputs, taps that record what outputs emit, and one recorder
// that keeps objects and frames in their order.
//
//     BaseTestGraph graph(new TarnImageOverlapper);  // one operation under test
//     graph.feed("image");                    // a feeder output to input "image"
//     graph.tap("image");                     // record output "image" (objects only)
//     BaseTestRecorder* r = graph.record({"image"}); // objects and frames of the outputs
//     graph.start();                          // check(true), Running
//     graph.send("image", frame);             // processed before send() returns
//     graph.begin("image"); graph.end("image"); // StartInput / EndInput on a feed
//     graph.emitted("image"), graph.errors()  // what came out, the errors of process()
//     graph.stop();
//
// A graph of several operations: BaseTestGraph graph; then graph.add(operation, name)
// and BaseTestGraph::connect(from, output, to, input), with BaseTestFeeder and
// BaseTestRecorder operations added like any other.
//
// The graph owns its operations. Errors of process() do not reach the test as
// exceptions: the runtime reports them as errorOccured, which errors() collects.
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

// Records every object emitted on the outputs it is added to; emissions may come from
// several threads.
class BaseTestTap : public JivOutputSocket::Tap
{
public:
    void tapped(const JivVariant& value) override
    {
        QMutexLocker lock(&_mutex);
        _values.append(value);
    }
    void outputDeleted(JivOutputSocket*) override {}
    QList<JivVariant> values() const
    {
        QMutexLocker lock(&_mutex);
        return _values;
    }
    void clear()
    {
        QMutexLocker lock(&_mutex);
        _values.clear();
    }

private:
    mutable QMutex _mutex;
    QList<JivVariant> _values;
};

// An operation without inputs whose outputs the test emits on and frames.
class BaseTestFeeder : public JivDefaultOperation
{
    Q_OBJECT
public:
    explicit BaseTestFeeder(const QStringList& outputs = {})
    {
        for (const QString& name : outputs)
            addSocket(new JivOutputSocket(name));
    }
    void process() override {}
    void send(const JivVariant& value, int output = 0) { outputAt(output)->emitObject(value); }
    void start(int output = 0) { outputAt(output)->startMany(); }
    void end(int output = 0) { outputAt(output)->endMany(); }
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

    explicit BaseTestRecorder(const QStringList& inputs = {QStringLiteral("in")})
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
    // The items of one input as "o" (an object) or "S"/"E", for tests of the framing.
    QStringList events(int input = 0) const
    {
        QMutexLocker lock(&mutex);
        QStringList result;
        for (const Entry& e : entries)
            if (e.input == input)
                result.append(e.event.isEmpty() ? QStringLiteral("o") : e.event);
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
    explicit BaseTestGraph(JivOperation::ExecutionMode mode = JivOperation::Direct) : BaseTestGraph(nullptr, mode) {}

    // operation: the operation under test (may be null), named name in the graph.
    explicit BaseTestGraph(JivOperation* operation, JivOperation::ExecutionMode mode = JivOperation::Direct,
                           const QString& name = QStringLiteral("operation"))
        : _graph(new JivOperationCompound)
        , _operation(operation)
    {
        _graph->setObjectName(QStringLiteral("graph"));
        _graph->setExecutionMode(mode);
        _feeder = add(new BaseTestFeeder, QStringLiteral("feeder"));
        if (_operation)
            add(_operation, name);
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

    template<class T>
    T* add(T* operation, const QString& name)
    {
        operation->setObjectName(name);
        _graph->addOperation(operation);
        return operation;
    }

    static void connect(JivOperation* from, const QString& output, JivOperation* to, const QString& input)
    {
        if (!from->connectOutput(output, to, input))
            qFatal("cannot connect %s to %s", qPrintable(output), qPrintable(input));
    }

    // Gives the operation's input a feeder output of the same name.
    void feed(const QString& input)
    {
        auto* output = new JivOutputSocket(input);
        _feeder->addSocket(output);
        QVERIFY(_operation->input(input));
        QVERIFY(JivOperation::connectOutput(output, _operation->input(input)));
        _feeds.insert(input, output);
    }
    // The feeder output that drives an input (fed with feed()).
    JivOutputSocket* feeder(const QString& input) const { return _feeds.value(input); }

    // Records the operation's output (objects only).
    void tap(const QString& output)
    {
        auto tap = std::make_shared<BaseTestTap>();
        QVERIFY(_operation->output(output));
        _operation->output(output)->addTap(tap.get());
        _taps.insert(output, tap);
    }

    // A recorder with one input per output of the operation, named as the output.
    BaseTestRecorder* record(const QStringList& outputs)
    {
        auto* recorder = add(new BaseTestRecorder(outputs), QStringLiteral("recorder%1").arg(_recorders++));
        for (const QString& output : outputs)
            connect(_operation, output, recorder, output);
        return recorder;
    }

    void start() { _graph->execute(); }
    void pause()
    {
        _graph->pause();
        _graph->wait(JivOperation::Paused, 30000);
    }
    bool stop()
    {
        _graph->stop();
        return _graph->wait(JivOperation::Stopped, 30000);
    }

    void send(const QString& input, const JivVariant& value) { _feeds.value(input)->emitObject(value); }
    void begin(const QString& input) { _feeds.value(input)->startMany(); }
    void end(const QString& input) { _feeds.value(input)->endMany(); }

    QList<JivVariant> emitted(const QString& output) const
    {
        auto tap = _taps.value(output);
        return tap ? tap->values() : QList<JivVariant>();
    }
    void clearEmitted()
    {
        for (auto& tap : _taps)
            tap->clear();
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
    int _recorders = 0;
};

#endif // BASETESTGRAPH_H
