// Changes that must not meet running processing threads: the setters that stop the
// engine (storage, mode, frame rectangle and size, free run) and those that pause it
// (custom measure, digital outputs) bring back the state they found; an engine that
// does not stop in time keeps its graph; a restart that fails is reported and leaves
// the engine stopped until a setting lets it start again. The test camera records every
// start of capture with its reset flag: true is a stop and a new start, false a pause
// and a resume.
#include "tests/engine/enginetestenvironment.h"
#include "tests/engine/enginetestsession.h"
#include "platform/core/jivapplicationpath.h"
#include "platform/core/jivrefusal.h"
#include "platform/keel/jivdefaultoperation.h"
#include "platform/keel/jivinputsocket.h"
#include "core/classification/tarnoutputinfo.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace EngineTestSession;

// An operation whose passes wait until the test lets them go: a graph that cannot stop.
class EngineTestBlocker : public JivDefaultOperation
{
    Q_OBJECT

public:
    EngineTestBlocker() { addSocket(new JivInputSocket(QStringLiteral("image"))); }
    const JivMetaObject* jivMetaObject() const override
    {
        static constexpr JivMetaObject meta{"EngineTestBlocker", 0, true};
        return &meta;
    }
    void process() override
    {
        readInput(0);
        std::unique_lock<std::mutex> lock(mutex());
        ++waiting();
        condition().notify_all();
        condition().wait(lock, [] { return released(); });
    }

    static void release()
    {
        std::lock_guard<std::mutex> lock(mutex());
        released() = true;
        condition().notify_all();
    }
    static bool waitUntilBlocked(int milliseconds)
    {
        std::unique_lock<std::mutex> lock(mutex());
        return condition().wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return waiting() > 0; });
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& condition()
    {
        static std::condition_variable c;
        return c;
    }
    static bool& released()
    {
        static bool r = false;
        return r;
    }
    static int& waiting()
    {
        static int w = 0;
        return w;
    }
};

namespace {

enum StartState { FromStopped, FromRunning, FromPaused };

using Change = std::function<void(TarnQualonEngine*)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestTarnQualonEngineProtocol : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unsafeChangesRestoreTheState_data();
    void unsafeChangesRestoreTheState();
    void freeRunUnchangedNeitherStopsNorStarts();
    void refusedFrameChangesNeitherStopNorStart();
    void safeSettersLeaveARunningEngineAlone();
    void engineThatDoesNotStopKeepsItsGraph();
    void failedRestartWaitsForSettingsThatRun();
    void aStoppedEngineStartsOnlyWhenAsked();

private:
    void bringTo(StartState state);

    std::unique_ptr<QTemporaryDir> _base;
    std::unique_ptr<TarnQualonEngine> _engine;
    EngineTestDriver* _camera = nullptr;
    std::atomic<int> _observations{0};
};

void TestTarnQualonEngineProtocol::initTestCase()
{
    EngineTestEnvironment::setUp();
    EngineTestEnvironment::registerClass<EngineTestBlocker>("EngineTestBlocker", "JivOperation");
}

void TestTarnQualonEngineProtocol::init()
{
    _base = std::make_unique<QTemporaryDir>();
    Jiv::setApplicationBasePath(_base->path());
    _engine = newEngine();
    QVERIFY(_engine);
    // Emitted in the processing threads: counted there, connected before they start.
    _observations.store(0);
    connect(_engine.get(), &TarnQualonEngine::observation, this, [this](JivVariant) { ++_observations; },
            Qt::DirectConnection);
    _camera = useTestCamera(_engine.get());
    QVERIFY(_camera);
    detectTestSpots(_engine.get());
    QVERIFY(_engine->JivOperationCompound::setProperty(
        "ioOutputOperation.channelConfigs",
        QVariantList{QVariantMap{{"channelName", "a"}, {"pulseWidth", 10}}, QVariantMap{{"channelName", "b"}, {"pulseWidth", 20}}}));
}

void TestTarnQualonEngineProtocol::cleanup()
{
    if (_engine) {
        _engine->stop();
        _engine->wait(JivOperation::Stopped, 10000);
    }
    _engine.reset();
    Jiv::setApplicationBasePath(QString());
}

void TestTarnQualonEngineProtocol::bringTo(StartState state)
{
    if (state == FromStopped)
        return;
    QVERIFY(start(_engine.get()));
    _camera->grab(3);
    if (state == FromPaused) {
        _engine->pause();
        QVERIFY(_engine->wait(JivOperation::Paused, 5000));
    }
}

void TestTarnQualonEngineProtocol::unsafeChangesRestoreTheState_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<Change>("check");
    QTest::addColumn<bool>("pausing"); // false: the setter stops the engine
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("state");

    const Change noCheck = [](TarnQualonEngine*) {};
    struct Row
    {
        const char* name;
        Change change;
        Change check;
        bool pausing;
    };
    const QList<Row> rows{
        {"frameRect",
         [](TarnQualonEngine* e) { e->setFrameRect(QRect(0, 0, 128, 48)); },
         [](TarnQualonEngine* e) { QCOMPARE(e->frameRect(), QRect(0, 0, 128, 48)); }, false},
        {"frameSize",
         [](TarnQualonEngine* e) { e->setProperty("frameSize", QSize(0, 32)); },
         [](TarnQualonEngine* e) { QCOMPARE(e->frameRect(), QRect(0, 0, 256, 32)); }, false},
        {"freeRun",
         [](TarnQualonEngine* e) { e->setProperty("freeRun", true); },
         [](TarnQualonEngine* e) { QVERIFY(e->freeRun()); }, false},
        {"databaseUri",
         [](TarnQualonEngine* e) { e->setDatabaseUri(QString()); },
         [](TarnQualonEngine* e) { QVERIFY(!e->childOperation("databaseWriter")); }, false},
        {"detectSheets on",
         [](TarnQualonEngine* e) { e->setDetectSheets(true); },
         [](TarnQualonEngine* e) { QVERIFY(e->childOperation("sheetDetector")); }, false},
        {"detectSheets unchanged",
         [](TarnQualonEngine* e) { e->setDetectSheets(false); },
         [](TarnQualonEngine* e) { QVERIFY(e->childOperation("combiner")); }, false},
        {"digitalOutputs",
         [](TarnQualonEngine* e) {
             TarnOutputInfo info;
             info.setName(QStringLiteral("Lamp"));
             e->setDigitalOutputs(QVariantList{QVariant::fromValue(info)});
         },
         [](TarnQualonEngine* e) { QCOMPARE(e->digitalOutputs().value(0).value<TarnOutputInfo>().name(), QStringLiteral("Lamp")); },
         true},
        {"customDefectMeasure",
         [](TarnQualonEngine* e) {
             e->setCustomDefectMeasure(JivOperationPtr(JivKeel::createResource<JivOperation>("TarnDefectShadeMeasure")));
         },
         [](TarnQualonEngine* e) { QVERIFY(e->customDefectMeasure()); }, true},
    };
    for (const Row& row : rows) {
        // Stopping setters: running comes back running (after a new start), paused ends
        // stopped, stopped stays stopped. Pausing setters: running comes back running
        // (after a resume), paused and stopped stay as they are.
        QTest::addRow("%s, running", row.name) << row.change << row.check << row.pausing << int(FromRunning)
                                                << int(JivOperation::Running);
        QTest::addRow("%s, paused", row.name) << row.change << row.check << row.pausing << int(FromPaused)
                                               << int(row.pausing ? JivOperation::Paused : JivOperation::Stopped);
        QTest::addRow("%s, stopped", row.name) << row.change << row.check << row.pausing << int(FromStopped)
                                                << int(JivOperation::Stopped);
    }
}

void TestTarnQualonEngineProtocol::unsafeChangesRestoreTheState()
{
    QFETCH(Change, change);
    QFETCH(Change, check);
    QFETCH(bool, pausing);
    QFETCH(int, from);
    QFETCH(int, state);

    bringTo(StartState(from));
    const QList<bool> before = _camera->startResets();
    QSignalSpy errors(_engine.get(), &JivOperation::errorOccured);

    change(_engine.get());
    check(_engine.get());
    if (state == JivOperation::Running)
        QVERIFY(_engine->wait(JivOperation::Running, 5000));
    QCOMPARE(int(_engine->state()), state);
    QCOMPARE(errors.count(), 0);

    QList<bool> expected = before;
    if (from == FromRunning)
        expected.append(!pausing); // a new start (reset) after a stop, a resume after a pause
    QCOMPARE(_camera->startResets(), expected);

    // A restarted engine still processes frames (the web of the test frames has no sheets).
    if (state == JivOperation::Running && !_engine->detectSheets()) {
        _observations.store(0);
        _camera->grab(8);
        QVERIFY(stop(_engine.get()));
        QVERIFY(_observations.load() > 0);
    }
}

void TestTarnQualonEngineProtocol::freeRunUnchangedNeitherStopsNorStarts()
{
    bringTo(FromRunning);
    const QList<bool> before = _camera->startResets();
    _engine->setFreeRun(false);
    QCOMPARE(_engine->state(), JivOperation::Running);
    QCOMPARE(_camera->startResets(), before);
}

// A rectangle or size that means nothing is refused before the stop: the line runs on.
void TestTarnQualonEngineProtocol::refusedFrameChangesNeitherStopNorStart()
{
    bringTo(FromRunning);
    const QList<bool> before = _camera->startResets();
    const QRect rect = _engine->frameRect();
    JivRefusal refusal;
    QVERIFY(!_engine->setFrameRect(QRect(0, 0, 0, 48)));
    QVERIFY(!_engine->setProperty("frameSize", QSize(-1, -1)));
    QVERIFY(refusal.refused());
    QCOMPARE(_engine->state(), JivOperation::Running);
    QCOMPARE(_camera->startResets(), before);
    QCOMPARE(_engine->frameRect(), rect);
}

void TestTarnQualonEngineProtocol::safeSettersLeaveARunningEngineAlone()
{
    bringTo(FromRunning);
    const QList<bool> before = _camera->startResets();
    _engine->setLowThreshold(0.2);
    _engine->setEdgeThreshold(10);
    _engine->setLanes(QVariantList{50.0});
    _engine->setDefectsBlocked(true);
    _engine->setPixelSize(QSizeF(0.5, 0.5));
    _engine->setDefectRuleClassifier(TarnRuleClassifier());
    _engine->setDigitalOutputState(0, true);
    QCOMPARE(_engine->state(), JivOperation::Running);
    QCOMPARE(_camera->startResets(), before);
}

void TestTarnQualonEngineProtocol::engineThatDoesNotStopKeepsItsGraph()
{
    TarnQualonEngine* engine = _engine.get();
    QVERIFY(engine->createOperation(QStringLiteral("EngineTestBlocker"), QStringLiteral("blocker")));
    QVERIFY(engine->connectOutput(QStringLiteral("imageSource.image"), QStringLiteral("blocker.image")));
    QVERIFY(start(engine));
    _camera->grab(2);
    QVERIFY(EngineTestBlocker::waitUntilBlocked(5000));

    QSignalSpy errors(engine, &JivOperation::errorOccured);
    const QPointer<JivOperation> writer = engine->childOperation("databaseWriter");
    engine->setDatabaseUri(QString());

    // Reported, and nothing was taken down under the running threads.
    QVERIFY(errors.count() >= 1);
    QCOMPARE(errors.first().at(1).toString(), QStringLiteral("Analysis engine didn't stop in 5 seconds."));
    QCOMPARE(errors.first().at(0).value<JivOperation*>(), static_cast<JivOperation*>(engine));
    QVERIFY(writer);
    QCOMPARE(engine->childOperation("databaseWriter"), writer.data());
    QVERIFY(!engine->detectSheets());

    EngineTestBlocker::release();
    QVERIFY(engine->wait(JivOperation::Stopped, 10000));
    // Once stopped, the change can be made.
    engine->setDatabaseUri(QString());
    QVERIFY(!engine->childOperation("databaseWriter"));
}

void TestTarnQualonEngineProtocol::failedRestartWaitsForSettingsThatRun()
{
    TarnQualonEngine* engine = _engine.get();
    bringTo(FromRunning);
    // A region of interest the next check refuses.
    QVERIFY(engine->JivOperationCompound::setProperty("imageSource.roi", QRect(0, 0, 4000, 4000)));
    QSignalSpy errors(engine, &JivOperation::errorOccured);
    {
        // The writer of the change hears that the line did not start again.
        JivRefusal refusal;
        QVERIFY(!engine->setFrameRect(QRect(0, 0, 200, 64)));
        QVERIFY2(refusal.reason().startsWith(QStringLiteral("The engine did not start again: ")), qPrintable(refusal.reason()));
    }
    QCOMPARE(engine->state(), JivOperation::Stopped);
    QCOMPARE(engine->frameRect(), QRect(0, 0, 200, 64));
    QCOMPARE(errors.count(), 1);
    QVERIFY(!errors.first().at(1).toString().isEmpty());
    QVERIFY(engine->waitsToRun());

    // Settings that still do not let it start: stopped, and the same reason not again.
    QVERIFY(engine->setLowThreshold(0.2));
    QVERIFY(engine->setDetectSheets(false));
    QCOMPARE(engine->state(), JivOperation::Stopped);
    QCOMPARE(errors.count(), 1);

    // The setting that stopped it is mended: the line runs again and processes frames.
    QVERIFY(engine->setProperty("imageSource.roi", QRect()));
    QCOMPARE(engine->state(), JivOperation::Running);
    QVERIFY(!engine->waitsToRun());
    const int before = _observations.load();
    _camera->grab(6);
    QTRY_VERIFY(_observations.load() > before);
    QCOMPARE(errors.count(), 1);
}

void TestTarnQualonEngineProtocol::aStoppedEngineStartsOnlyWhenAsked()
{
    TarnQualonEngine* engine = _engine.get();
    // An engine that was never running does not start by itself when settings change.
    QVERIFY(engine->setProperty("imageSource.roi", QRect(0, 0, 4000, 4000)));
    QVERIFY(engine->setFrameRect(QRect(0, 0, 200, 64)));
    QVERIFY(engine->setProperty("imageSource.roi", QRect()));
    QCOMPARE(engine->state(), JivOperation::Stopped);
    QVERIFY(!engine->waitsToRun());
}

QTEST_MAIN(TestTarnQualonEngineProtocol)
#include "tst_tarnqualonengineprotocol.moc"
