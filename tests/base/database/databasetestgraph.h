// The graph the database writer tests run: a feeder whose "product id" and "observation"
// outputs drive the writer's inputs of the same names, in one compound. In the direct
// execution mode every emission is processed before it returns; in the threaded mode the
// writer processes in its own thread and the test waits for the stop.
//
//     DatabaseTestGraph graph(writer);           // the graph owns the writer
//     graph.start();                             // check(true), Running
//     graph.product(id, {defect, ..., summary}); // id, StartInput, objects, EndInput
//     graph.beginProduct(id); graph.send(defect); // or piece by piece, then graph.end()
//     graph.stop();
#ifndef DATABASETESTGRAPH_H
#define DATABASETESTGRAPH_H

#include "platform/keel/jivdefaultoperation.h"
#include "platform/keel/jivoperationcompound.h"
#include "platform/keel/jivoutputsocket.h"
#include "core/tarn.h"

#include <QList>
#include <QStringList>
#include <QTest>
#include <memory>

class DatabaseFeeder : public JivDefaultOperation
{
    Q_OBJECT
public:
    DatabaseFeeder()
    {
        addSocket(new JivOutputSocket(QStringLiteral("product id")));
        addSocket(new JivOutputSocket(QStringLiteral("observation")));
    }
    void process() override {}
};

class DatabaseTestGraph
{
public:
    explicit DatabaseTestGraph(JivOperation* writer, JivOperation::ExecutionMode mode = JivOperation::Direct)
        : _graph(new JivOperationCompound)
        , _writer(writer)
    {
        _graph->setObjectName(QStringLiteral("graph"));
        _graph->setExecutionMode(mode);
        _feeder = new DatabaseFeeder;
        _feeder->setObjectName(QStringLiteral("feeder"));
        _graph->addOperation(_feeder);
        _writer->setObjectName(QStringLiteral("databaseWriter"));
        _graph->addOperation(_writer);
        for (const QString& name : {QStringLiteral("product id"), QStringLiteral("observation")})
            _feeder->connectOutput(name, _writer, name);
        QObject::connect(_graph.get(), &JivOperation::errorOccured,
                         [this](JivOperation*, const QString& message) { _errors.append(message); });
    }

    ~DatabaseTestGraph()
    {
        if (_graph->state() != JivOperation::Stopped)
            stop();
    }

    JivOperationCompound* compound() const { return _graph.get(); }

    void start() { _graph->execute(); }
    bool stop()
    {
        _graph->stop();
        return _graph->wait(JivOperation::Stopped, 30000);
    }

    void sendId(Tarn::ProductId id) { _feeder->output(QStringLiteral("product id"))->emitObject(JivVariant(qint64(id))); }
    void begin() { _feeder->output(QStringLiteral("observation"))->startMany(); }
    void send(const JivVariant& object) { _feeder->output(QStringLiteral("observation"))->emitObject(object); }
    void end() { _feeder->output(QStringLiteral("observation"))->endMany(); }

    // The start of a product: its id, then StartInput on the observations.
    void beginProduct(Tarn::ProductId id)
    {
        sendId(id);
        begin();
    }

    // A whole product: its id, then its objects framed by StartInput and EndInput.
    void product(Tarn::ProductId id, const QList<JivVariant>& objects)
    {
        beginProduct(id);
        for (const JivVariant& object : objects)
            send(object);
        end();
    }

    QStringList errors() const { return _errors; }

private:
    std::unique_ptr<JivOperationCompound> _graph;
    DatabaseFeeder* _feeder = nullptr;
    JivOperation* _writer = nullptr;
    QStringList _errors;
};

#endif // DATABASETESTGRAPH_H
