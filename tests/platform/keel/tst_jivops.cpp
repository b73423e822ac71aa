// The framework operations: the parallel-to-serial operation in both modes (also in the
// image measure's wiring, where its frames must pair with the packer's group-0 object),
// digital outputs timed by an injected clock, digital inputs, and the camera operation
// with the synthetic driver.
#include "tests/platform/keel/keeltestmain.h"
#include "tests/platform/keel/keeltestoperations.h"

#include "platform/keel/jivcameraoperation.h"
#include "platform/plugins/jivops/jivemulatoriodriver.h"
#include "platform/keel/jivinputproxy.h"
#include "platform/plugins/jivops/jivioinputoperation.h"
#include "platform/plugins/jivops/jiviooutputoperation.h"
#include "platform/core/jivmatrix.h"
#include "platform/keel/jivoutputproxy.h"
#include "platform/plugins/jivops/jivpisooperation.h"
#include "tests/support/testclock.h"
#include "platform/plugins/jivops/jivtestcameradriver.h"
#include "platform/core/registry/jivregistrationtable.h"
#include "platform/plugins/jivops/jivopsregistration.h"

#include <QSignalSpy>
#include <QTest>

// The plug-in's classes by name, as the plug-in makes them known in a host.
static const JivRegistrationTable pluginClasses("JivOpsPlugin", JivOps::registerClasses);

Q_DECLARE_METATYPE(JivOperation::ExecutionMode)

namespace {
constexpr int stopTimeout = 20000;

QString joined(const QStringList& log)
{
    return log.join(QLatin1Char(' '));
}

void addModes()
{
    QTest::addColumn<JivOperation::ExecutionMode>("mode");
    QTest::newRow("direct") << JivOperation::Direct;
    QTest::newRow("threaded") << JivOperation::Threaded;
}

// Keeps the frames it receives, as the overlapper would.
class FrameSink : public JivDefaultOperation
{
    Q_OBJECT
public:
    FrameSink() { addSocket(new JivInputSocket("image")); }
    void process() override
    {
        QMutexLocker lock(&mutex);
        frames.append(readInput(0));
    }
    QMutex mutex;
    QList<JivVariant> frames;
};

// Counts frames, shifts indices, and reports the camera's lost runs.
class TestImageSource : public JivCameraOperation
{
    Q_OBJECT
public:
    JivVariant processImage(const JivVariant& frame, int frameIndex, qint64 elapsed) override
    {
        QMutexLocker lock(&mutex);
        indices.append(frameIndex);
        lastElapsed = elapsed;
        return frame;
    }
    void framesMissed(int first, int last) override
    {
        JivCameraOperation::framesMissed(first, last);
        QMutexLocker lock(&mutex);
        missed.append(qMakePair(first, last));
    }
    QMutex mutex;
    QList<int> indices;
    QList<QPair<int, int>> missed;
    qint64 lastElapsed = 0;
};
} // namespace

class TestJivOps : public QObject
{
    Q_OBJECT

private slots:
    void pisoDefaultMode_data() { addModes(); }

    // Default mode passes "input0" to "output0" and adds no frames of its own, so the
    // frames it receives arrive unchanged and no frame per object appears.
    void pisoDefaultMode()
    {
        QFETCH(JivOperation::ExecutionMode, mode);
        std::unique_ptr<JivOperationCompound> graph(makeGraph(mode));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* piso = graph->createOperation("JivPisoOperation", "defectPiso");
        QVERIFY(piso);
        QVERIFY(piso->setProperty("dynamicInputCount", 1));
        auto* sink = adopt(graph.get(), new TestRecorder, "repetitionCounter");
        source->connectOutput("out", piso, "input0");
        piso->connectOutput("output0", sink, "in");
        graph->execute();
        source->send(1);
        source->start();
        source->send(2);
        source->send(3);
        source->end();
        graph->stop();
        QVERIFY(graph->wait(JivOperation::Stopped, stopTimeout));
        QCOMPARE(joined(sink->log()), QString("p0:1 S0 p0:2 p0:3 E0 stopped"));
    }

    // An engine file may ask for any number of inputs: the piso takes at most its
    // maximum (connecting each of n inputs costs time by n), fewer come as asked.
    void pisoInputCountIsBounded_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("inputs");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("negative") << -5 << 0;
        QTest::newRow("some") << 3 << 3;
        QTest::newRow("the maximum") << JivPisoOperation::maximumDynamicInputCount << JivPisoOperation::maximumDynamicInputCount;
        QTest::newRow("from a damaged file") << 16385 << JivPisoOperation::maximumDynamicInputCount;
    }

    void pisoInputCountIsBounded()
    {
        QFETCH(int, asked);
        QFETCH(int, inputs);
        JivPisoOperation piso;
        QVERIFY(piso.setProperty("dynamicInputCount", asked));
        QCOMPARE(piso.inputCount(), inputs);
        QCOMPARE(piso.property("dynamicInputCount").toInt(), inputs);
        if (inputs > 0)
            QCOMPARE(piso.inputAt(inputs - 1)->name(), QString("input%1").arg(inputs - 1));
    }

    void pisoSynchronousMode_data() { addModes(); }

    // Synchronous mode, as the image measure sets it: the odd inputs carry the measure's
    // values, the even ones are unconnected and give their default (the role). Each
    // defect becomes one framed group of (role, value) pairs, and the packer-shaped
    // receiver pairs it with the defect that arrived on its group 0.
    void pisoSynchronousMode()
    {
        QFETCH(JivOperation::ExecutionMode, mode);
        std::unique_ptr<JivOperationCompound> graph(makeGraph(mode));
        auto* source = adopt(graph.get(), new TestSource, "source");
        auto* measure = adopt(graph.get(), new JivOperationCompound, "defectImageMeasure");
        auto* unpacker = adopt(measure, new TestRecorder({{"observation", 0}}, {{"a", 0}, {"b", 0}}), "measure");
        unpacker->forward = true;
        JivOperation* piso = measure->createOperation("JivPisoOperation", "piso");
        auto* packer = adopt(measure, new TestRecorder({{"observation", 0}, {"role", 1}, {"value", 1}}), "packer");
        QVERIFY(piso->setProperty("groupSize", 2));
        QVERIFY(piso->setProperty("operationMode", QString("SynchronousMode")));
        QVERIFY(piso->setProperty("defaultValueMode", QString("IndividualDefaults")));
        QVERIFY(piso->setProperty("dynamicInputCount", 4));
        JivVariantList defaults{JivVariant(1500), JivVariant(), JivVariant(1501), JivVariant()};
        QVERIFY(piso->setProperty("defaultValues", QVariant::fromValue(defaults)));
        QVERIFY(measure->connectOutput("measure.a", "piso.input1"));
        QVERIFY(measure->connectOutput("measure.b", "piso.input3"));
        QVERIFY(measure->connectOutput("piso.output0", "packer.role"));
        QVERIFY(measure->connectOutput("piso.output1", "packer.value"));
        measure->createInputProxy("image");
        QVERIFY(measure->exposeInput(unpacker->input("observation"), "image"));
        QVERIFY(measure->exposeInput(packer->input("observation"), "image"));
        source->output("out")->connectInput(measure->input("image"));
        // The measure's second output repeats the first object of each pass.
        unpacker->outputAt(1)->connectInput(piso->input("input3"));
        unpacker->outputAt(0)->connectInput(piso->input("input1"));
        graph->execute();
        source->send(7);
        source->send(8);
        graph->stop();
        QVERIFY(graph->wait(JivOperation::Stopped, stopTimeout));
        QCOMPARE(joined(packer->log()), QString("p0:7 S1 p1:1500,7 p1:1501,7 E1 p0:8 S1 p1:1500,8 p1:1501,8 E1 stopped"));
    }

    // Pulses are timed with the layer clock: a channel goes off when its width has passed
    // on the injected clock, a width of 0 latches until switched off, a pulse on a
    // channel that is on starts its width again, and unknown keys of the configuration
    // are kept.
    void digitalOutputPulses()
    {
        TestClock clock;
        JivEmulatorIoDriver::resetUnit();
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Direct));
        auto* source = adopt(graph.get(), new TestSource, "ioUnpacker");
        auto* io = static_cast<JivIoOutputOperation*>(graph->createOperation("JivIoOutputOperation", "ioOutputOperation"));
        QVERIFY(io);
        QVERIFY(graph->setProperty("ioOutputOperation.ioDriver", QString("JivEmulatorIoDriver")));
        QVERIFY(graph->setProperty("ioOutputOperation.ioUnit", 0));
        QVariantList configs;
        for (int width : {0, 100, 50}) {
            QVariantMap map{{"channelName", QString("c%1").arg(width)}, {"channelMode", "Output"}};
            if (width != 50)
                map["pulseWidth"] = width;
            configs.append(map);
        }
        io->setProperty("channelConfigs", configs);
        QCOMPARE(io->property("channelCount").toInt(), 3);
        QCOMPARE(io->property("pulseWidths").toList(), (QVariantList{0, 100, 100}));
        QCOMPARE(io->property("channelConfigs").toList().at(0).toMap().value("channelMode").toString(), QString("Output"));
        source->connectOutput("out", io, "channel");
        QSignalSpy errors(graph.get(), &JivOperation::errorOccured);
        graph->execute();

        source->send(1);
        QCOMPARE(io->property("channelStates").toList(), (QVariantList{false, true, false}));
        clock.advanceMilliseconds(60);
        source->send(1); // on again: the width starts anew
        clock.advanceMilliseconds(99);
        io->updateChannels();
        QCOMPARE(io->channelStates().at(1).toBool(), true);
        clock.advanceMilliseconds(1);
        io->updateChannels();
        QCOMPARE(io->channelStates().at(1).toBool(), false);

        source->outputAt(0)->emitObject(JivVariant(JivMatrix<int>(1, 2, {0, 2})));
        clock.advanceMilliseconds(100);
        io->updateChannels();
        QCOMPARE(io->channelStates(), (QVariantList{true, false, false}));
        QVERIFY(io->metaObject()->invokeMethod(io, "setChannelState", Q_ARG(int, 0), Q_ARG(bool, false)));
        source->send(-1);
        source->send(17);
        source->outputAt(0)->emitObject(JivVariant(2.5));
        QCOMPARE(errors.count(), 1);
        graph->stop();

        QList<QPair<qint64, QString>> log;
        for (const auto& s : JivEmulatorIoDriver::switchLog())
            log.append(qMakePair(s.milliseconds, QString("%1%2").arg(s.channel).arg(s.on ? "+" : "-")));
        QCOMPARE(log, (QList<QPair<qint64, QString>>{{0, "1+"}, {160, "1-"}, {160, "0+"}, {160, "2+"}, {260, "2-"}, {260, "0-"}}));
    }

    // A digital input triggers "output0" while the operation runs; a unit with two
    // inputs gives two outputs; another unit number fails the check.
    void digitalInputs()
    {
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Direct));
        auto* in = static_cast<JivIoInputOperation*>(graph->createOperation("JivIoInputOperation", "ioInputOperation"));
        QVERIFY(in);
        QCOMPARE(in->outputCount(), 1);
        in->setIoDriver("JivEmulatorIoDriver");
        auto* driver = qobject_cast<JivEmulatorIoDriver*>(in->driver());
        QVERIFY(driver);
        driver->setInputCount(2);
        auto* sink = adopt(graph.get(), new TestRecorder({{"trigger", 0}}), "rollChanger");
        graph->execute();
        QCOMPARE(in->outputCount(), 2);
        in->connectOutput("output0", sink, "trigger");
        driver->trigger(0);
        driver->trigger(1);
        graph->stop();
        driver->trigger(0);
        QCOMPARE(joined(sink->log()), QString("p0:0 stopped")); // a bool trigger object
        in->setIoUnit(3);
        driver->close();
        QVERIFY_THROWS_EXCEPTION(JivExecutionException, graph->execute());
    }

    // The camera operation emits the driver's frames on "image" without copying pixels,
    // counts lost frames before its subclass hears of them, and routes "driver." names.
    void cameraOperationManualFrames()
    {
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Direct));
        auto* camera = adopt(graph.get(), new TestImageSource, "imageSource");
        auto* sink = adopt(graph.get(), new FrameSink, "imageOverlapper");
        QCOMPARE(camera->property("driver.frameSize").toSize(), QSize());
        QVERIFY(camera->setProperty("driverName", QString("JivTestCameraDriver")));
        QVERIFY(qobject_cast<JivTestCameraDriver*>(camera->driver()));
        QVERIFY(camera->setProperty("driver.frameSize", QSize(32, 8)));
        QVERIFY(camera->setProperty("driver.manual", true));
        QVERIFY(camera->setProperty("driver.dropEvery", 3));
        QVERIFY(!camera->setProperty("driver.noSuchKey", 1));
        QCOMPARE(camera->property("driver.frameSize").toSize(), QSize(32, 8));
        camera->connectOutput("image", sink, "image");
        graph->execute();
        QVERIFY(!camera->setProperty("driverName", QString("JivTestCameraDriver2"))); // protected while running
        auto* driver = static_cast<JivTestCameraDriver*>(camera->driver());
        driver->grab(5);
        graph->stop();
        QCOMPARE(camera->indices, (QList<int>{0, 1, 3, 4}));
        QCOMPARE(camera->missed, (QList<QPair<int, int>>{{2, 2}}));
        QCOMPARE(camera->missedFrames(), qint64(1));
        QCOMPARE(camera->frameWidth(), 32);
        QCOMPARE(sink->frames.size(), 4);
        const JivMatrix<uchar> frame = sink->frames.at(2).value<JivMatrix<uchar>>();
        QCOMPARE(sink->frames.at(2).type(), quint32(JivVariant::UCharMatrix));
        QCOMPARE(frame.rows(), 8);
        QCOMPARE(frame.columns(), 32);
        QCOMPARE(int(frame(1, 2)), 3 + 1 + 2);
        // Restarting counts frame indices from 0 again.
        graph->execute();
        driver->grab(1);
        graph->stop();
        QCOMPARE(camera->indices.last(), 0);
    }

    // Free run in threaded mode: frames come from the driver's thread while the graph
    // runs, and the stop ends the capture before operationStopped.
    void cameraOperationFreeRun()
    {
        std::unique_ptr<JivOperationCompound> graph(makeGraph(JivOperation::Threaded));
        auto* camera = adopt(graph.get(), new TestImageSource, "imageSource");
        auto* sink = adopt(graph.get(), new FrameSink, "imageOverlapper");
        camera->setDriverName("JivTestCameraDriver");
        camera->setProperty("driver.framesPerSecond", 500.0);
        camera->connectOutput("image", sink, "image");
        graph->execute();
        QTRY_VERIFY_WITH_TIMEOUT(camera->missedFrames() == 0 && [&] {
            QMutexLocker lock(&sink->mutex);
            return sink->frames.size() >= 5;
        }(), stopTimeout);
        graph->stop();
        QVERIFY(graph->wait(JivOperation::Stopped, stopTimeout));
        QVERIFY(!camera->driver()->isCapturing());
        QMutexLocker lock(&camera->mutex);
        for (int i = 0; i < camera->indices.size(); ++i)
            QCOMPARE(camera->indices.at(i), i);
        QCOMPARE(camera->lastElapsed, qint64(2000));
        QMutexLocker sinkLock(&sink->mutex);
        QCOMPARE(sink->frames.size(), camera->indices.size());
    }
};

KEEL_TEST_MAIN(TestJivOps)
#include "tst_jivops.moc"
