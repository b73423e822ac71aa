// The graph the database writer tests run: the harness of basetestgraph.h with the
// writer as the operation under test ("databaseWriter") and feeds for its "product id"
// and "observation" inputs, plus the product framing the tests speak in. In the direct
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

#include "tests/base/basetestgraph.h"
#include "core/tarn.h"

#include <QList>

class DatabaseTestGraph : public BaseTestGraph
{
public:
    explicit DatabaseTestGraph(JivOperation* writer, JivOperation::ExecutionMode mode = JivOperation::Direct)
        : BaseTestGraph(writer, mode, QStringLiteral("databaseWriter"))
    {
        feed(QStringLiteral("product id"));
        feed(QStringLiteral("observation"));
    }

    using BaseTestGraph::begin;
    using BaseTestGraph::end;
    using BaseTestGraph::send;

    void sendId(Tarn::ProductId id) { send(QStringLiteral("product id"), JivVariant(qint64(id))); }
    void begin() { begin(QStringLiteral("observation")); }
    void send(const JivVariant& object) { send(QStringLiteral("observation"), object); }
    void end() { end(QStringLiteral("observation")); }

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
};

#endif // DATABASETESTGRAPH_H
