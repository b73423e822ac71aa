// The flow rules of jivflowcontroller.h, each in both execution modes where the order is
// deterministic: groups and the group-0 lead (R1, R4), one event pair per group (R2),
// events after every pass (R3), forwarding by group tie and through compounds (R6),
// order across emitting threads (R7), delays (R5), errors that do not stop the graph
// (R12), and ordered passes on several threads (R13).
#include "tests/platform/keel/keeltestmain.h"
#include "tests/platform/keel/keeltestoperations.h"

#include "platform/keel/jivinputproxy.h"
#include "platform/keel/jivoutputproxy.h"

#include <QSignalSpy>
#include <QTest>
#include <thread>

Q_DECLARE_METATYPE(JivOperation::ExecutionMode)

namespace {
constexpr int stopTimeout = 20000;

QString joined(const QStringList& log)
{
    return log.join(QLatin1Char(' '));
}

void stopGraph(JivOperationCompound* graph)
{
    graph->stop();
    QVERIFY(graph->wait(JivOperation::Stopped, stopTimeout));
}

// Ordered passes on several threads: logs the value each pass enters with, lets the next
// pass in (or not), works the longer the lower the value's last digit is, so that later
// passes end first, and emits the value once the earlier passes have ended.
class OrderedWorker : public JivDefaultOperation
{
    Q_OBJECT
public:
    explicit OrderedWorker(bool admits) : _admits(admits)
    {
        setThreadingCapabilities(1);
        setOrderedPasses(true);
        addSocket(new JivInputSocket(QStringLiteral("in")));
        addSocket(new JivOutputSocket(QStringLiteral("out")));
    }

    void process() override
    {
        const int value = readInput(0).value<int>();
        {
            QMutexLocker lock(&mutex);
            entered.append(value); // before the next pass is admitted: in input order
        }
        if (_admits)
            admitNextPass();
        const int running = concurrent.fetch_add(1) + 1;
        for (int seen = maxConcurrent.load(); running > seen && !maxConcurrent.compare_exchange_weak(seen, running);) {
        }
        QThread::msleep(1 + 2 * (9 - value % 10));
        concurrent.fetch_sub(1);
        if (value == throwOn)
            throw JivExecutionException(QStringLiteral("Cannot take %1.").arg(value));
        waitForEarlierPasses();
        emitObject(JivVariant(value), 0);
    }

    QMutex mutex;
    QList<int> entered;
    std::atomic<int> concurrent{0};
    std::atomic<int> maxConcurrent{0};
    int throwOn = -1;

private:
    bool _admits;
};
} // namespace

class TestFlowControl : public QObject
{
    Q_OBJECT

private:
    void addModes(const char* name, const QString& script, const QString& expected, bool idConnected = true)
    {
        QTest::addRow("%s/direct", name) << script << expected << idConnected << JivOperation::Direct;
        QTest::addRow("%s/threaded", name) << script << expected << idConnected << JivOperation::Threaded;
    }

private slots:
    void groupZeroLeads_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("idConnected");
        QTest::addColumn<JivOperation::ExecutionMode>("mode");
        addModes("id before frame", "i1 S o1 o2 E", "p0:1 S1 p1:1 p1:2 E1 stopped");
        addModes("two ids then two frames", "i1 i2 S o1 E S o2 E", "p0:1 S1 p1:1 E1 p0:2 S1 p1:2 E1 stopped");
        addModes("id after StartInput", "S o1 i1 E", "p0:1 S1 p1:1 E1 stopped");
        addModes("next id while frame open", "i1 S o1 i2 o2 E S o3 E",
                 "p0:1 S1 p1:1 p1:2 E1 p0:2 S1 p1:3 E1 stopped");
        addModes("frame without id waits for the stop", "S o1 E mark", "mark S1 p1:1 E1 stopped");
        addModes("id without frame holds the next id", "i1 i2 mark", "p0:1 mark p0:2 stopped");
        addModes("unframed objects pass", "i1 o7 S o1 E", "p0:1 p1:7 S1 p1:1 E1 stopped");
        addModes("delayed id inside its frame", "d S o1 o2 e i9 E", "S1 p1:1 p1:2 p0:9 E1 stopped");
        addModes("group 0 unconnected", "o1 S o2 E o3", "p1:1 S1 p1:2 E1 p1:3 stopped", false);
    }

    // R1, R4 and the delay rule R5: a source with "id" and "obs" outputs feeds a recorder
    // whose "id" is group 0 and "obs" group 1 (the product classifier's and the packer's
    // shape). Script: iN/oN emit N on id/obs, S/E frame obs, d/e delay id, mark logs.
    void groupZeroLeads()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QFETCH(bool, idConnected);
        QFETCH(JivOperation::ExecutionMode, mode);

        std::unique_ptr<JivOperationCompound> graph(makeGraph(mode));
        auto* source = adopt(graph.get(), new TestSource({"id", "obs"}), "source");
        auto* recorder = adopt(graph.get(), new TestRecorder({{"id", 0}, {"obs", 1}}), "recorder");
        if (idConnected)
            QVERIFY(source->connectOutput("id", recorder, "id"));
        QVERIFY(source->connectOutput("obs", recorder, "obs"));
        graph->execute();

        for (const QString& token : script.split(QLatin1Char(' '))) {
            if (token == "S")
                source->start(1);
            else if (token == "E")
                source->end(1);
            else if (token == "d")
                source->outputAt(0)->startDelay();
            else if (token == "e")
                source->outputAt(0)->endDelay();
            else if (token == "mark") {
                if (mode == JivOperation::Threaded)
                    QThread::msleep(50); // give a wrong order the time to show
                recorder->append("mark");
            } else if (token.startsWith('i'))
                source->send(token.mid(1).toInt(), 0);
            else
                source->send(token.mid(1).toInt(), 1);
        }
        stopGraph(graph.get());
        QCOMPARE(joined(recorder->log()), expected);
    }

    void onePairPerGroup_data()
    {
        QTest::addColumn<JivOperation::ExecutionMode>("mode");
        QTest::newRow("direct") << JivOperation::Direct;
        QTest::newRow("threaded") << JivOperation::Threaded;
    }

    // R2: the piso frames "output0" and "output1", which feed "role" and "value" of one
    // group: the receiver sees one StartInput and one EndInput.
    void onePairPerGroup()
    {
        QFETCH(JivOperation::ExecutionMode, mode);
        std::unique_ptr<JivOperationCompound> graph(makeGraph(mode));
        auto* source = adopt(graph.get(), new TestSource({"a", "b"}), "source");
        auto* recorder = adopt(graph.get(), new TestRecorder({{"role", 1}, {"value", 1}}), "recorder");
        source->connectOutput("a", recorder, "role");
        source->connectOutput("b", recorder, "value");
        graph->execute();
        for (int round = 0; round < 2; ++round) {
            source->startMany(0, -1);
            source->send(1, 0);
            source->send(2, 1);
            source->send(3, 0);
            source->send(4, 1);
            source->endMany(0, -1);
        }
        stopGraph(graph.get());
        QCOMPARE(joined(recorder->log()), QString("S1 p1:1,2 p1:3,4 E1 S1 p1:1,2 p1:3,4 E1 stopped"));
    }

    // R3: with several processing threads, EndInput still comes after every pass of its
    // frame, and StartInput before any.
    void endInputAfterEveryPass()
    {
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Threaded));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* recorder = adopt(graph.get(), new TestRecorder, "recorder");
        recorder->setThreadingCapabilities(1);
        recorder->setThreadCount(4);
        recorder->passDelayMs = 2;
        source->connectOutput("out", recorder, "in");
        graph->execute();
        for (int frame = 0; frame < 3; ++frame) {
            source->start();
            for (int i = 0; i < 12; ++i)
                source->send(i);
            source->end();
        }
        stopGraph(graph.get());
        const QStringList log = recorder->log();
        QCOMPARE(log.size(), 3 * 14 + 1);
        for (int frame = 0; frame < 3; ++frame) {
            QCOMPARE(log[frame * 14], QString("S0"));
            for (int i = 1; i <= 12; ++i)
                QVERIFY2(log[frame * 14 + i].startsWith("p0:"), qPrintable(joined(log)));
            QCOMPARE(log[frame * 14 + 13], QString("E0"));
        }
        QVERIFY2(recorder->maxConcurrent.load() > 1, "passes did not run concurrently");
    }

    void forwardingByGroupTie_data()
    {
        QTest::addColumn<int>("inputGroup");
        QTest::addColumn<int>("outputGroup");
        QTest::addColumn<QString>("expectedMiddle");
        QTest::addColumn<QString>("expectedDownstream");
        QTest::addColumn<JivOperation::ExecutionMode>("mode");
        for (auto mode : {JivOperation::Direct, JivOperation::Threaded}) {
            const char* m = mode == JivOperation::Direct ? "direct" : "threaded";
            QTest::addRow("plain operation carries the frame/%s", m)
                << 0 << 0 << "S0 p0:1 p0:2 E0 stopped" << "S0 p0:1 p0:2 p0:9 E0 stopped" << mode;
            QTest::addRow("output tied to the input group/%s", m)
                << 1 << 1 << "S1 p1:1 p1:2 E1 stopped" << "S0 p0:1 p0:2 p0:9 E0 stopped" << mode;
            QTest::addRow("output of another group frames nothing/%s", m)
                << 1 << 0 << "S1 p1:1 p1:2 E1 stopped" << "p0:1 p0:2 p0:9 stopped" << mode;
            QTest::addRow("independent input consumes the frame/%s", m)
                << -1 << 0 << "S-1 p-1:1 p-1:2 E-1 stopped" << "p0:1 p0:2 p0:9 stopped" << mode;
        }
    }

    // R6: source -> middle -> downstream. The middle operation forwards its objects and
    // emits 9 from syncEvent(EndInput); a forwarded frame encloses that 9.
    void forwardingByGroupTie()
    {
        QFETCH(int, inputGroup);
        QFETCH(int, outputGroup);
        QFETCH(QString, expectedMiddle);
        QFETCH(QString, expectedDownstream);
        QFETCH(JivOperation::ExecutionMode, mode);
        std::unique_ptr<JivOperationCompound> graph(makeGraph(mode));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* middle = adopt(graph.get(), new TestRecorder({{"in", inputGroup}}, {{"out", outputGroup}}), "middle");
        middle->forward = true;
        middle->emitAtEnd = 9;
        auto* downstream = adopt(graph.get(), new TestRecorder, "downstream");
        source->connectOutput("out", middle, "in");
        middle->connectOutput("out", downstream, "in");
        graph->execute();
        source->start();
        source->send(1);
        source->send(2);
        source->end();
        stopGraph(graph.get());
        QCOMPARE(joined(middle->log()), expectedMiddle);
        QCOMPARE(joined(downstream->log()), expectedDownstream);
    }

    void chainsAndCompoundsCarryFrames_data()
    {
        QTest::addColumn<bool>("inner");
        QTest::addColumn<JivOperation::ExecutionMode>("mode");
        QTest::newRow("operations without syncEvent/direct") << false << JivOperation::Direct;
        QTest::newRow("operations without syncEvent/threaded") << false << JivOperation::Threaded;
        QTest::newRow("compound pass-through/direct") << true << JivOperation::Direct;
        QTest::newRow("compound pass-through/threaded") << true << JivOperation::Threaded;
    }

    // R6: two plain operations in a row, or a compound whose input proxy links
    // straight to its output proxy, carry objects and frames unchanged.
    void chainsAndCompoundsCarryFrames()
    {
        QFETCH(bool, inner);
        QFETCH(JivOperation::ExecutionMode, mode);
        std::unique_ptr<JivOperationCompound> graph(makeGraph(mode));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* downstream = adopt(graph.get(), new TestRecorder, "downstream");
        JivOutputSocket* last = nullptr;
        if (inner) {
            auto* compound = adopt(graph.get(), new JivOperationCompound, "measure");
            compound->createInputProxy("image")->output()->connectInput(compound->createOutputProxy("image")->input());
            source->output("out")->connectInput(compound->input("image"));
            last = compound->output("image");
        } else {
            auto* first = adopt(graph.get(), new TestPass, "first");
            auto* second = adopt(graph.get(), new TestPass, "second");
            source->connectOutput("out", first, "in");
            first->connectOutput("out", second, "in");
            last = second->output("out");
        }
        QVERIFY(last->connectInput(downstream->input("in")));
        graph->execute();
        source->start();
        source->send(1);
        source->start();
        source->send(2);
        source->end();
        source->end();
        stopGraph(graph.get());
        QCOMPARE(joined(downstream->log()), QString("S0 p0:1 S0 p0:2 E0 E0 stopped"));
    }

    // R7: emissions on one output from two threads reach two receivers in one order.
    void orderAcrossEmittingThreads()
    {
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Threaded));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* left = adopt(graph.get(), new TestRecorder, "left");
        auto* right = adopt(graph.get(), new TestRecorder, "right");
        source->connectOutput("out", left, "in");
        source->connectOutput("out", right, "in");
        graph->execute();
        auto emitter = [source](int base) {
            for (int i = 0; i < 2000; ++i)
                source->send(base + i);
        };
        std::thread a(emitter, 0);
        std::thread b(emitter, 100000);
        a.join();
        b.join();
        stopGraph(graph.get());
        QCOMPARE(left->log().size(), 4001);
        QCOMPARE(left->log(), right->log());
    }

    void orderedPasses_data()
    {
        QTest::addColumn<bool>("admits");
        QTest::newRow("admitted early") << true;
        QTest::newRow("never admitted") << false;
    }

    // R13 on four threads: passes enter in input order and emit in it though later ones
    // end first, one that throws holds nobody up, and a setter that takes the process lock
    // for writing between passes never deadlocks with a pass that waits for an earlier one.
    // A pass that never admits the next one runs alone.
    void orderedPasses()
    {
        QFETCH(bool, admits);
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Threaded));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* worker = adopt(graph.get(), new OrderedWorker(admits), "worker");
        auto* recorder = adopt(graph.get(), new TestRecorder, "recorder");
        worker->setThreadCount(4);
        worker->throwOn = 13;
        QVERIFY(source->connectOutput("out", worker, "in"));
        QVERIFY(worker->connectOutput("out", recorder, "in"));
        graph->execute();

        std::atomic<bool> done{false};
        std::thread setter([&] {
            while (!done) {
                {
                    JivWriteLocker lock(&worker->processLock());
                    QThread::usleep(200);
                }
                QThread::usleep(300);
            }
        });
        QStringList expected;
        QList<int> sent;
        for (int i = 0; i < 40; ++i) {
            source->send(i);
            sent.append(i);
            if (i != 13)
                expected.append(QStringLiteral("p0:%1").arg(i));
        }
        expected.append(QStringLiteral("stopped"));
        stopGraph(graph.get());
        done = true;
        setter.join();

        QCOMPARE(recorder->log(), expected);
        QCOMPARE(worker->entered, sent);
        if (admits)
            QVERIFY(worker->maxConcurrent.load() > 1);
        else
            QCOMPARE(worker->maxConcurrent.load(), 1);
    }

    void errorsDoNotStopTheGraph_data()
    {
        QTest::addColumn<JivOperation::ExecutionMode>("mode");
        QTest::newRow("direct") << JivOperation::Direct;
        QTest::newRow("threaded") << JivOperation::Threaded;
    }

    // An exception in process() drops that pass, reaches errorOccured with its message,
    // relayed unchanged by every enclosing compound, and the next object is processed.
    void errorsDoNotStopTheGraph()
    {
        QFETCH(JivOperation::ExecutionMode, mode);
        std::unique_ptr<JivOperationCompound> graph(makeGraph(mode));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* inner = adopt(graph.get(), new JivOperationCompound, "inner");
        auto* recorder = adopt(inner, new TestRecorder, "recorder");
        recorder->throwOn = 3;
        inner->exposeInput(recorder->input("in"), "in", JivOperationCompound::AliasExposure);
        source->output("out")->connectInput(inner->input("in"));
        QSignalSpy outer(graph.get(), &JivOperation::errorOccured);
        QSignalSpy relayed(inner, &JivOperation::errorOccured);
        graph->execute();
        for (int i = 1; i <= 5; ++i)
            source->send(i);
        stopGraph(graph.get());
        QCOMPARE(joined(recorder->log()), QString("p0:1 p0:2 p0:3 p0:4 p0:5 stopped"));
        QCOMPARE(outer.count(), 1);
        QCOMPARE(relayed.count(), 1);
        QCOMPARE(outer.at(0).at(0).value<JivOperation*>(), static_cast<JivOperation*>(recorder));
        QCOMPARE(outer.at(0).at(1).toString(), QString("Cannot take 3."));
        QCOMPARE(relayed.at(0), outer.at(0));
    }
};

KEEL_TEST_MAIN(TestFlowControl)
#include "tst_jivflowcontrol.moc"
