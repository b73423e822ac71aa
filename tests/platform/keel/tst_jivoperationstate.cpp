// States and threads: the transitions and their hooks, failed checks, stop in data-flow
// order (R9 of jivflowcontroller.h), interrupt, back pressure (R8), stopping with full
// queues, pause and resume under load (R10), and timers that take the process lock while
// passes and a stop run (R11).
#include "tests/platform/keel/keeltestmain.h"
#include "tests/platform/keel/keeltestoperations.h"

#include "platform/keel/jivflowcontroller.h"

#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <new>
#include <thread>

Q_DECLARE_METATYPE(JivOperation::ExecutionMode)

namespace {
constexpr int stopTimeout = 20000;

// Keeps every object and lets them all go when the operation stops, as the joiner does
// with its buffer.
class TestBuffer : public JivDefaultOperation
{
    Q_OBJECT
public:
    TestBuffer()
    {
        addSocket(new JivInputSocket("in"));
        addSocket(new JivOutputSocket("out"));
    }
    void process() override { held.append(readInput(0)); }
    void operationStopped() override
    {
        JivWriteLocker lock(&processLock());
        for (const JivVariant& v : held)
            emitObject(v, 0);
        held.clear();
        JivDefaultOperation::operationStopped();
    }
    QList<JivVariant> held;
};

// Waits in process() until the test opens the gate (one permit per pass).
class TestGated : public TestRecorder
{
    Q_OBJECT
public:
    void process() override
    {
        entered.release();
        gate.acquire();
        TestRecorder::process();
    }
    QSemaphore gate;
    QSemaphore entered;
};

// Emits from process() and from a timer of its owner thread; the timer takes the
// process lock for writing and notes any pass that runs at the same time.
class TestTicker : public JivDefaultOperation
{
    Q_OBJECT
public:
    TestTicker()
    {
        addSocket(new JivInputSocket("in"));
        addSocket(new JivOutputSocket("out"));
    }
    void process() override
    {
        inPass.fetch_add(1);
        if (writing.load())
            overlaps.fetch_add(1);
        emitObject(readInput(0), 0);
        inPass.fetch_sub(1);
    }
    void timerEvent(QTimerEvent*) override
    {
        JivWriteLocker lock(&processLock());
        writing.store(true);
        if (inPass.load() > 0)
            overlaps.fetch_add(1);
        if (state() == Running)
            emitObject(JivVariant(-(++ticks)), 0);
        writing.store(false);
    }
    void operationStopped() override
    {
        JivWriteLocker lock(&processLock());
        emitObject(JivVariant(-1000000), 0);
        JivDefaultOperation::operationStopped();
    }
    std::atomic<int> inPass{0};
    std::atomic<bool> writing{false};
    std::atomic<int> overlaps{0};
    int ticks = 0;
};

QStringList passesOf(const QStringList& log)
{
    QStringList passes;
    for (const QString& entry : log)
        if (entry.startsWith("p"))
            passes.append(entry);
    return passes;
}

// Settings by name: guarded by the process lock or, for contrast, left to the setter.
class TestSettings : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(int level READ level WRITE setLevel)
public:
    explicit TestSettings(bool guarded) { setSettingsGuardedByProcessLock(guarded); }
    void process() override {}
    int level() const { return _level; }
    void setLevel(int level) { _level = level; }

private:
    int _level = 0;
};

// A source whose start fails as a driver out of memory does.
class FailingSource : public JivDefaultOperation
{
    Q_OBJECT
public:
    FailingSource() { addSocket(new JivOutputSocket(QStringLiteral("out"))); }
    void process() override {}

protected:
    void startSource(bool) override { throw std::bad_alloc(); }
};

struct CapacityScope
{
    explicit CapacityScope(int capacity) : previous(JivFlowController::defaultQueueCapacity())
    {
        JivFlowController::setDefaultQueueCapacity(capacity);
    }
    ~CapacityScope() { JivFlowController::setDefaultQueueCapacity(previous); }
    int previous;
};
} // namespace

class TestOperationState : public QObject
{
    Q_OBJECT

private slots:
    void transitionsAndHooks_data()
    {
        QTest::addColumn<JivOperation::ExecutionMode>("mode");
        QTest::newRow("direct") << JivOperation::Direct;
        QTest::newRow("threaded") << JivOperation::Threaded;
    }

    // Start, pause, resume and stop: aboutToChangeState sees every state in order,
    // check(true) precedes the start and check(false) the resume, and the compound's
    // state follows its children.
    void transitionsAndHooks()
    {
        QFETCH(JivOperation::ExecutionMode, mode);
        std::unique_ptr<JivOperationCompound> graph(makeGraph(mode));
        auto* recorder = adopt(graph.get(), new TestRecorder, "recorder");
        graph->execute();
        QCOMPARE(graph->state(), JivOperation::Running);
        QCOMPARE(recorder->state(), JivOperation::Running);
        graph->pause();
        QVERIFY(graph->wait(JivOperation::Paused, stopTimeout));
        QCOMPARE(recorder->state(), JivOperation::Paused);
        graph->execute();
        QCOMPARE(graph->state(), JivOperation::Running);
        graph->stop();
        QVERIFY(graph->wait(JivOperation::Stopped, stopTimeout));
        QCOMPARE(recorder->state(), JivOperation::Stopped);
        using S = JivOperation;
        QCOMPARE(recorder->stateLog(), (QList<S::State>{S::Starting, S::Running, S::Pausing, S::Paused, S::Running,
                                                       S::Stopping, S::Stopped}));
        QCOMPARE(recorder->checks, (QList<bool>{true, false}));
        QCOMPARE(recorder->log(), QStringList{"stopped"});
        QVERIFY(!graph->wait(JivOperation::Running, 10));
    }

    // A failing check stops the start: execute() throws the execution exception with
    // the check's message and nothing changes state.
    void failedCheckPreventsTheStart()
    {
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Threaded));
        auto* good = adopt(graph.get(), new TestRecorder, "good");
        auto* bad = adopt(graph.get(), new TestRecorder, "bad");
        bad->failCheck = true;
        try {
            graph->execute();
            QFAIL("execute() did not throw");
        } catch (const JivExecutionException& e) {
            QCOMPARE(e.message(), QString("Not configured."));
        }
        QCOMPARE(graph->state(), JivOperation::Stopped);
        QCOMPARE(good->state(), JivOperation::Stopped);
        QVERIFY(good->stateLog().isEmpty());
    }

    // A source that cannot start fails the start with its reason, whatever it threw,
    // and the graph that was already running stops again.
    void failedSourceStopsTheStart()
    {
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Threaded));
        auto* recorder = adopt(graph.get(), new TestRecorder, "recorder");
        adopt(graph.get(), new FailingSource, "source");
        try {
            graph->execute();
            QFAIL("execute() did not throw");
        } catch (const JivExecutionException& e) {
            QVERIFY2(e.message().contains(QString::fromUtf8(std::bad_alloc().what())), qPrintable(e.message()));
        }
        QVERIFY(graph->wait(JivOperation::Stopped, stopTimeout));
        QCOMPARE(recorder->state(), JivOperation::Stopped);
        QCOMPARE(recorder->log(), QStringList{"stopped"});
    }

    void stopInDataFlowOrder_data()
    {
        QTest::addColumn<JivOperation::ExecutionMode>("mode");
        QTest::newRow("direct") << JivOperation::Direct;
        QTest::newRow("threaded") << JivOperation::Threaded;
    }

    // R9: what an operation emits while it stops (a buffer released in operationStopped)
    // is still processed downstream, through a slow operation with full queues, before
    // the downstream operation stops.
    void stopInDataFlowOrder()
    {
        QFETCH(JivOperation::ExecutionMode, mode);
        CapacityScope capacity(2);
        std::unique_ptr<JivOperationCompound> graph(makeGraph(mode));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* buffer = adopt(graph.get(), new TestBuffer, "buffer");
        auto* slow = adopt(graph.get(), new TestRecorder({{"in", 0}}, {{"out", 0}}), "slow");
        slow->forward = true;
        slow->passDelayMs = 1;
        auto* sink = adopt(graph.get(), new TestRecorder, "sink");
        source->connectOutput("out", buffer, "in");
        buffer->connectOutput("out", slow, "in");
        slow->connectOutput("out", sink, "in");
        graph->execute();
        for (int i = 0; i < 20; ++i)
            source->send(i);
        graph->stop();
        QVERIFY(graph->wait(JivOperation::Stopped, stopTimeout));
        QStringList expected;
        for (int i = 0; i < 20; ++i)
            expected.append(QString("p0:%1").arg(i));
        expected.append("stopped");
        QCOMPARE(sink->log(), expected);
    }

    // interrupt() ends without draining: queued objects are dropped, the running pass
    // completes, operationStopped() is still called and the end state is Stopped.
    void interruptDropsWhatIsQueued()
    {
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Threaded));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* gated = adopt(graph.get(), new TestGated, "gated");
        source->connectOutput("out", gated, "in");
        graph->execute();
        for (int i = 0; i < 10; ++i)
            source->send(i);
        QVERIFY(gated->entered.tryAcquire(1, stopTimeout));
        graph->interrupt();
        gated->gate.release(100);
        QVERIFY(graph->wait(JivOperation::Stopped, stopTimeout));
        QCOMPARE(gated->log(), (QStringList{"p0:0", "stopped"}));
        QCOMPARE(gated->stateLog().last(), JivOperation::Stopped);
        QVERIFY(gated->stateLog().contains(JivOperation::Interrupted));
    }

    // A producer blocks while the receiver's queue is full and nothing is dropped.
    void backPressureBlocksTheProducer()
    {
        CapacityScope capacity(4);
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Threaded));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* gated = adopt(graph.get(), new TestGated, "gated");
        source->connectOutput("out", gated, "in");
        graph->execute();
        std::atomic<int> sent{0};
        std::thread producer([&] {
            for (int i = 0; i < 20; ++i) {
                source->send(i);
                sent.fetch_add(1);
            }
        });
        QVERIFY(gated->entered.tryAcquire(1, stopTimeout));
        QThread::msleep(100);
        // One object in the pass, four queued, the fifth emission blocked.
        QCOMPARE(sent.load(), 5);
        QCOMPARE(gated->queuedObjects(), 4);
        gated->gate.release(1000);
        producer.join();
        graph->stop();
        QVERIFY(graph->wait(JivOperation::Stopped, stopTimeout));
        QStringList passes = passesOf(gated->log());
        QCOMPARE(passes.size(), 20);
        QCOMPARE(passes.first(), QString("p0:0"));
        QCOMPARE(passes.last(), QString("p0:19"));
    }

    // A stop that cannot drain in the caller's time is followed by interrupt(), which
    // ends the graph promptly, also with a producer blocked on a full queue.
    void stoppingWithFullQueuesEndsInTime()
    {
        CapacityScope capacity(2);
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Threaded));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* slow = adopt(graph.get(), new TestRecorder, "slow");
        slow->passDelayMs = 25;
        source->connectOutput("out", slow, "in");
        graph->execute();
        std::thread producer([&] {
            for (int i = 0; i < 400; ++i)
                source->send(i);
        });
        QThread::msleep(50);
        graph->stop();
        QVERIFY(!graph->wait(JivOperation::Stopped, 100)); // 400 slow passes cannot drain
        graph->interrupt();
        QVERIFY(graph->wait(JivOperation::Stopped, stopTimeout));
        producer.join(); // the blocked producer was let go
        QVERIFY(passesOf(slow->log()).size() < 400);
        QCOMPARE(slow->log().last(), QString("stopped"));
    }

    // R10: pausing a busy chain brings it to rest with objects still queued; nothing is
    // lost and the order holds after the resume.
    void pauseAndResumeUnderLoad()
    {
        CapacityScope capacity(8);
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Threaded));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* a = adopt(graph.get(), new TestPass, "a");
        auto* b = adopt(graph.get(), new TestPass, "b");
        auto* sink = adopt(graph.get(), new TestRecorder, "sink");
        source->connectOutput("out", a, "in");
        a->connectOutput("out", b, "in");
        b->connectOutput("out", sink, "in");
        graph->execute();
        constexpr int total = 5000;
        std::thread producer([&] {
            for (int i = 0; i < total; ++i)
                source->send(i);
        });
        QTRY_VERIFY_WITH_TIMEOUT(sink->passes.load() > 200, stopTimeout);
        graph->pause();
        QVERIFY(graph->wait(JivOperation::Paused, stopTimeout));
        int atRest = sink->passes.load();
        QThread::msleep(50);
        QCOMPARE(sink->passes.load(), atRest);
        graph->execute();
        producer.join();
        graph->stop();
        QVERIFY(graph->wait(JivOperation::Stopped, stopTimeout));
        QStringList passes = passesOf(sink->log());
        QCOMPARE(passes.size(), total);
        for (int i = 0; i < total; ++i)
            QCOMPARE(passes[i], QString("p0:%1").arg(i));
    }

    // R11 and R7: a timer in the owner thread takes the process lock for writing and
    // emits while passes run and while the graph stops; no tick overlaps a pass, the stop
    // does not deadlock, and the receiver gets every object of both emitters.
    void timersAndPassesShareTheProcessLock()
    {
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Threaded));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* ticker = adopt(graph.get(), new TestTicker, "ticker");
        auto* sink = adopt(graph.get(), new TestRecorder, "sink");
        source->connectOutput("out", ticker, "in");
        ticker->connectOutput("out", sink, "in");
        graph->execute();
        int timer = ticker->startTimer(1);
        std::thread producer([&] {
            for (int i = 0; i < 3000; ++i)
                source->send(i);
        });
        QTRY_VERIFY_WITH_TIMEOUT(ticker->ticks > 20, stopTimeout);
        producer.join();
        graph->stop();
        QTRY_COMPARE_WITH_TIMEOUT(graph->state(), JivOperation::Stopped, stopTimeout);
        ticker->killTimer(timer);
        QCOMPARE(ticker->overlaps.load(), 0);
        QStringList passes = passesOf(sink->log());
        QCOMPARE(passes.size(), 3000 + ticker->ticks + 1);
        QCOMPARE(passes.last(), QString("p0:-1000000"));
        int next = 0;
        for (const QString& pass : passes) {
            int value = pass.mid(3).toInt();
            if (value >= 0)
                QCOMPARE(value, next++);
        }
        QCOMPARE(next, 3000);
    }

    // An operation whose passes read its settings as plain members has every change by
    // name wait until the running pass (holding the process lock for reading) is over.
    void settingsByNameWaitForThePass_data()
    {
        QTest::addColumn<bool>("guarded");
        QTest::newRow("guarded") << true;
        QTest::newRow("left to the setter") << false;
    }

    void settingsByNameWaitForThePass()
    {
        QFETCH(bool, guarded);
        TestSettings operation(guarded);
        std::atomic<bool> written{false};
        bool accepted = false;
        operation.processLock().lockForRead(); // a pass runs
        std::thread client([&] {
            accepted = operation.setProperty("level", 5);
            written = true;
        });
        if (guarded) {
            QTest::qWait(100);
            QVERIFY(!written);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(written, stopTimeout);
        }
        operation.processLock().unlock();
        client.join();
        QVERIFY(accepted);
        QCOMPARE(operation.level(), 5);
        QCOMPARE(operation.property("level"), QVariant(5));
    }
};

KEEL_TEST_MAIN(TestOperationState)
#include "tst_jivoperationstate.moc"
