// The small graph the product tests run in: a source whose outputs the test emits on and
// frames, and a recorder that keeps every object and sync event it receives, per input.
// Everything runs in direct mode: emissions are processed at once on the test's thread.
#ifndef PRODUCTSTESTGRAPH_H
#define PRODUCTSTESTGRAPH_H

#include "jivdefaultoperation.h"
#include "jivinputsocket.h"
#include "jivoperationcompound.h"
#include "jivoutputsocket.h"
#include "tarnobservation.h"

#include <QMutex>
#include <QMutexLocker>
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

// One entry per received item: the input index, the object (invalid for an event) and
// the event ("S" start, "E" end, empty for an object).
class VariantRecorder : public JivDefaultOperation
{
    Q_OBJECT
public:
    struct Entry
    {
        int input = 0;
        JivVariant object;
        QString event;
    };

    // Inputs with their group ids (distinct negative groups keep them independent, so the
    // recorder sees everything in arrival order).
    explicit VariantRecorder(const QStringList& inputs)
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
        entries.append({input, inputAt(input)->firstObject(), QString()});
    }
    void syncEvent(JivFlowController::SyncEvent* event) override
    {
        QMutexLocker lock(&mutex);
        entries.append({-event->groupId() - 1, JivVariant(), event->type() == JivFlowController::StartInput ? "S" : "E"});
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
