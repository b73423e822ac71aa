// Values a remote client writes to the engine server's engine: what a property cannot
// hold or cannot mean is answered with an Error naming why, and the property keeps its
// value (the plastic film simulator served by the server program in its own process).
// And the server's run when its engine stops: one that waits to run again after a failed
// restart is served on; one that stops by itself ends the run at once.
#include "tests/demo/demotestenvironment.h"
#include "tests/platform/remote/remotetestclient.h"

#include "apps/qualonserver/tarnengineserver.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/keel/jivengine.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSizeF>
#include <QTest>
#include <QTextStream>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// The plastic film simulator in real time, run by the engine server in this process, with
// the lines it prints.
struct InProcessRun
{
    QString outText;
    QString errText;
    QTextStream out{&outText};
    QTextStream err{&errText};
    TarnEngineServer server{&out, &err};

    // True once the engine runs and its frames come.
    bool start()
    {
        server.setQuiet(true);
        return server.createEngine(QStringLiteral("TarnPlasticDemoEngine"))
               && server.applySettings({{"imageSource.driver.simulationMode", QStringLiteral("RealTime")}})
               && server.start(0, 0, 600) && QTest::qWaitFor([this] { return server.frameCount() > 0; }, 30000);
    }
};

} // namespace

class TestQualonServerValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DemoTestEnvironment::setUp();
        _server.setProcessChannelMode(QProcess::SeparateChannels);
        _server.start(qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/qualonserver"),
                      {"--listen", "127.0.0.1:0", "--quiet", "--seconds", "600", "TarnPlasticDemoEngine"});
        QVERIFY(_server.waitForStarted());
        static const QRegularExpression serving(QStringLiteral("Serving the engine at tcp://127\\.0\\.0\\.1:(\\d+)/tarn/"));
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT(serving.match(QString::fromUtf8(output += _server.readAllStandardOutput())).hasMatch(), 60000);
        _port = quint16(serving.match(QString::fromUtf8(output)).captured(1).toUInt());
    }
    void cleanupTestCase()
    {
        if (_server.state() != QProcess::NotRunning) {
            _server.kill();
            _server.waitForFinished();
        }
    }

    void refusedValuesLeaveTheSetting_data()
    {
        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("productBrightness 12345") << QByteArray("productBrightness") << QVariant(12345) << "cannot hold";
        QTest::newRow("2^40 for an int") << QByteArray("edgeWindowWidth") << QVariant(qint64(1) << 40) << "cannot hold";
        QTest::newRow("NaN for an int") << QByteArray("maxDefectsPerFrame") << QVariant(nan) << "cannot hold";
        QTest::newRow("1e300 for an int") << QByteArray("defectContextMargin") << QVariant(1e300) << "cannot hold";
        QTest::newRow("-1 for an unsigned") << QByteArray("defectBandwidth") << QVariant(-1) << "cannot hold";
        QTest::newRow("maximumSpeed -1e308") << QByteArray("maximumSpeed") << QVariant(-1e308) << "above 0";
        QTest::newRow("triggerRate -1") << QByteArray("triggerRate") << QVariant(-1.0) << "above 0";
        QTest::newRow("exposurePeriod -1") << QByteArray("exposurePeriod") << QVariant(-1) << "0 or above";
        QTest::newRow("pixelSize 0 long") << QByteArray("pixelSize") << QVariant(QSizeF(0.4, 0)) << "above 0";
        QTest::newRow("NaN threshold") << QByteArray("lowThreshold") << QVariant(nan) << "finite";
        QTest::newRow("infinite threshold") << QByteArray("highThreshold") << QVariant(inf) << "finite";
        QTest::newRow("NaN lane") << QByteArray("lanes") << QVariant(QVariantList{100.0, nan}) << "finite";
        // Values of the right type outside what they measure; the simulator's camera has a
        // full image of 2048 x 1024.
        const int intMin = std::numeric_limits<int>::min();
        const int intMax = std::numeric_limits<int>::max();
        QTest::newRow("maximumTriggerFrequency -1") << QByteArray("maximumTriggerFrequency") << QVariant(-1) << "0 or above";
        QTest::newRow("window 2^31-1 squared") << QByteArray("thresholdingWindowSize") << QVariant(QSize(intMax, intMax))
                                               << "camera's full image (2048 x 1024)";
        QTest::newRow("edgeWindowWidth -1") << QByteArray("edgeWindowWidth") << QVariant(-1) << "1 or above";
        QTest::newRow("edgeWindowWidth 0") << QByteArray("edgeWindowWidth") << QVariant(0) << "1 or above";
        QTest::newRow("maxDefectsPerFrame -1") << QByteArray("maxDefectsPerFrame") << QVariant(-1) << "0 or above";
        QTest::newRow("maxDefectsPerFrame -2^31") << QByteArray("maxDefectsPerFrame") << QVariant(intMin) << "0 or above";
        QTest::newRow("joiningDistance -1") << QByteArray("joiningDistance") << QVariant(-1.0) << "0 or above";
        QTest::newRow("leftEdgeMin -5") << QByteArray("leftEdgeMin") << QVariant(-5) << "0 or above";
        QTest::newRow("leftEdgeMax -5") << QByteArray("leftEdgeMax") << QVariant(-5) << "-1 for the limit";
        QTest::newRow("edgeSafetyMargin -5") << QByteArray("edgeSafetyMargin") << QVariant(-5) << "0 or above";
        QTest::newRow("edgeSafetyMargin -2^31") << QByteArray("edgeSafetyMargin") << QVariant(intMin) << "0 or above";
        QTest::newRow("edgeThreshold -7") << QByteArray("edgeThreshold") << QVariant(-7) << "0 or above";
        QTest::newRow("imageUpdateInterval -1") << QByteArray("imageUpdateInterval") << QVariant(-1) << "0 or above";
        QTest::newRow("defectContextMargin -5") << QByteArray("defectContextMargin") << QVariant(-5) << "0 or above";
        QTest::newRow("gain -1") << QByteArray("gain") << QVariant(-1.0) << "from 0 to 1";
        QTest::newRow("gain 1.5") << QByteArray("gain") << QVariant(1.5) << "from 0 to 1";
        QTest::newRow("ioUpdateInterval -1") << QByteArray("ioUpdateInterval") << QVariant(-1) << "0 or above";
        QTest::newRow("speedUpdateInterval -1") << QByteArray("speedUpdateInterval") << QVariant(-1) << "0 or above";
        QTest::newRow("frameSize -1 x -1") << QByteArray("frameSize") << QVariant(QSize(-1, -1)) << "width or height";
        QTest::newRow("frameSize 0 x 0") << QByteArray("frameSize") << QVariant(QSize(0, 0)) << "width or height";
        QTest::newRow("frameRect beyond the image") << QByteArray("frameRect") << QVariant(QRect(0, 0, 4096, 512))
                                                    << "full image";
    }

    void refusedValuesLeaveTheSetting()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        QFETCH(QString, reason);
        RemoteTestClient client(_port);
        const JivRemoteMessage before = client.ask(JivRemoteMessage::Get, "/tarn/", name);
        QCOMPARE(before.kind, JivRemoteMessage::Reply);
        const JivRemoteMessage reply = client.ask(JivRemoteMessage::Set, "/tarn/", name, {value});
        QCOMPARE(reply.kind, JivRemoteMessage::Error);
        QVERIFY2(reply.text.contains(reason), qPrintable(reply.text));
        const JivRemoteMessage after = client.ask(JivRemoteMessage::Get, "/tarn/", name);
        QCOMPARE(after.kind, JivRemoteMessage::Reply);
        QCOMPARE(after.values.value(0), before.values.value(0));
    }

    // Good values are still taken, the edges of each range among them, and the line
    // still runs. Each row puts the setting back afterwards.
    void goodValuesAreTaken_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("readBack");
        const auto row = [](const char* name, const QVariant& value, const QVariant& readBack = QVariant()) {
            const QString shown = value.metaType().id() == QMetaType::QSize
                                      ? QStringLiteral("%1 x %2").arg(value.toSize().width()).arg(value.toSize().height())
                                      : value.toString();
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(name), shown)))
                << QByteArray(name) << value << (readBack.isValid() ? readBack : value);
        };
        row("maximumSpeed", 4.0);
        row("productBrightness", 0);
        row("maximumTriggerFrequency", 0);
        row("thresholdingWindowSize", QSize(0, 0));
        row("thresholdingWindowSize", QSize(-1, -1));
        row("thresholdingWindowSize", QSize(2048, 1024));
        row("edgeWindowWidth", 1);
        row("maxDefectsPerFrame", 0);
        row("joiningDistance", 0.0);
        row("leftEdgeMin", 0);
        row("rightEdgeMax", 0);
        row("edgeSafetyMargin", 0);
        row("edgeThreshold", 0);
        row("imageUpdateInterval", 0);
        row("defectContextMargin", 0);
        row("gain", 0.0);
        row("gain", 1.0);
        row("ioUpdateInterval", 0, 100);
        row("speedUpdateInterval", 100);
        row("frameSize", QSize(0, 256), QSize(2048, 256));
    }
    void goodValuesAreTaken()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        QFETCH(QVariant, readBack);
        RemoteTestClient client(_port);
        const JivRemoteMessage before = client.ask(JivRemoteMessage::Get, "/tarn/", name);
        QCOMPARE(before.kind, JivRemoteMessage::Reply);
        const JivRemoteMessage reply = client.ask(JivRemoteMessage::Set, "/tarn/", name, {value});
        QVERIFY2(reply.kind == JivRemoteMessage::Reply, qPrintable(reply.text));
        QVariant after = client.ask(JivRemoteMessage::Get, "/tarn/", name).values.value(0);
        QVERIFY(after.convert(readBack.metaType()));   // an enumeration comes back as itself
        QCOMPARE(after, readBack);
        QCOMPARE(client.ask(JivRemoteMessage::Set, "/tarn/", name, {before.values.value(0)}).kind, JivRemoteMessage::Reply);
        QCOMPARE(_server.state(), QProcess::Running);
    }

    // --set goes through the same checks: a setting that means nothing stops the server
    // before it runs, naming the setting and why.
    void aSettingThatMeansNothingIsRefusedAtStart_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("reason");
        QTest::newRow("NaN threshold") << "lowThreshold=nan" << "finite";
        QTest::newRow("beyond an int") << "edgeWindowWidth=1099511627776" << "out of the range";
        QTest::newRow("a child's NaN") << "detectionJoiner.distance=inf" << "not a finite number";
    }
    void aSettingThatMeansNothingIsRefusedAtStart()
    {
        QFETCH(QString, setting);
        QFETCH(QString, reason);
        QProcess server;
        server.start(qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/qualonserver"),
                     {"--listen", "127.0.0.1:0", "-s", setting, "TarnPlasticDemoEngine"});
        QVERIFY(server.waitForFinished(60000));
        QCOMPARE(server.exitCode(), int(TarnEngineServer::Failure));
        const QString err = QString::fromUtf8(server.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("does not take the setting ") + setting.section(QLatin1Char('='), 0, 0)),
                 qPrintable(err));
        QVERIFY2(err.contains(reason), qPrintable(err));
    }

    // In this process: a change that leaves the engine unable to start again does not end
    // the run. The engine waits, the server says so once and goes on, and the next setting
    // that lets the line run brings the frames back.
    void aLineThatWaitsToRunKeepsTheRun()
    {
        InProcessRun run;
        QVERIFY(run.start());
        TarnEngineServer& server = run.server;
        const QString& errText = run.errText;
        QSignalSpy finished(&server, &TarnEngineServer::finished);
        JivEngine* engine = server.engine();
        const int buffers = engine->property("imageSource.driver.frameBufferCount").toInt();
        // Taken while running; the start check refuses it, so the restart after the mode
        // switch fails.
        QVERIFY(engine->setProperty("imageSource.driver.frameBufferCount", 1));
        QVERIFY(!engine->setProperty("detectSheets", true));
        const QString waits = QStringLiteral("The engine waits for settings that let it run again");
        QTRY_VERIFY2(errText.contains(waits), qPrintable(errText));
        QVERIFY2(errText.contains(QStringLiteral("frameBufferCount is 1")), qPrintable(errText));
        QCOMPARE(engine->state(), JivOperation::Stopped);

        // A setting that lets it run: the same server runs the line again.
        const qint64 before = server.frameCount();
        QVERIFY(engine->setProperty("imageSource.driver.frameBufferCount", buffers));
        QTRY_VERIFY(server.frameCount() > before + 5);
        QTRY_VERIFY2(errText.contains(QStringLiteral("The engine runs again.")), qPrintable(errText));
        QVERIFY(finished.isEmpty());
        QCOMPARE(errText.count(waits), 1);
        QVERIFY2(!errText.contains(QStringLiteral("stopped by itself")), qPrintable(errText));
        server.stop();
        QCOMPARE(finished.size(), 1);
    }

    // An engine that stops without waiting to run again ends the run at once, with exit
    // code 1 and one clear line, never a frame count that no longer moves.
    void aLineThatStopsByItselfEndsTheRun()
    {
        InProcessRun run;
        QVERIFY(run.start());
        QSignalSpy finished(&run.server, &TarnEngineServer::finished);
        run.server.engine()->stop();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toInt(), int(TarnEngineServer::Failure));
        QVERIFY2(run.errText.contains(QStringLiteral("The engine stopped by itself")), qPrintable(run.errText));
    }

    // The server program: a client's write that the engine cannot restart with is refused
    // with the reason, the server goes on serving, and the client's next, sound write
    // brings the frames back, all in one server process.
    void aRefusedRestartLeavesTheServerServing()
    {
        // An engine whose image source cuts a region of interest of 100 x 100 from each frame.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString engineFile = dir.filePath(QStringLiteral("roi.engine"));
        {
            std::unique_ptr<JivEngine> engine(JivKeel::createResource<JivEngine>("TarnPlasticDemoEngine"));
            QVERIFY(engine);
            QVERIFY(engine->setProperty("imageSource.roi", QRect(0, 0, 100, 100)));
            engine->save(engineFile, QVariantMap());
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/qualonserver"),
                      {"--listen", "127.0.0.1:0", "--quiet", "--seconds", "600", engineFile});
        QVERIFY(process.waitForStarted());
        static const QRegularExpression serving(QStringLiteral("Serving the engine at tcp://127\\.0\\.0\\.1:(\\d+)/tarn/"));
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT(serving.match(QString::fromUtf8(output += process.readAllStandardOutput())).hasMatch(), 60000);
        const quint16 port = quint16(serving.match(QString::fromUtf8(output)).captured(1).toUInt());
        QByteArray errors;
        const auto errorText = [&] { return QString::fromUtf8(errors += process.readAllStandardError()); };

        RemoteTestClient client(port);
        const QVariant size = client.ask(JivRemoteMessage::Get, "/tarn/", "frameSize").values.value(0);
        QVERIFY(size.toSize().width() > 100 && size.toSize().height() > 100);
        const JivRemoteMessage refused = client.ask(JivRemoteMessage::Set, "/tarn/", "frameSize", {QSize(50, 50)});
        QCOMPARE(refused.kind, JivRemoteMessage::Error);
        QCOMPARE(refused.text, QStringLiteral("The engine did not start again: Region-of-interest (0,0,100,100) doesn't "
                                              "fit into frame size (50 x 50)"));
        QTRY_VERIFY2(errorText().contains(QStringLiteral("The engine waits for settings that let it run again")),
                     qPrintable(errorText()));
        QCOMPARE(process.state(), QProcess::Running);

        // The sound write finds the connection open and the line running again: frame
        // images come once more.
        QCOMPARE(client.ask(JivRemoteMessage::Set, "/tarn/", "frameSize", {size}).kind, JivRemoteMessage::Reply);
        client.send(RemoteTestClient::message(JivRemoteMessage::Subscribe, 0, "/tarn/", "image(JivVariant)"));
        JivRemoteMessage image;
        QDeadlineTimer deadline(30000);
        while (image.kind != JivRemoteMessage::Signal && !deadline.hasExpired())
            image = client.receive(int(deadline.remainingTime()));
        QCOMPARE(image.kind, JivRemoteMessage::Signal);
        QTRY_VERIFY2(errorText().contains(QStringLiteral("The engine runs again.")), qPrintable(errorText()));
        QVERIFY2(!errorText().contains(QStringLiteral("stopped by itself")), qPrintable(errorText()));
        QCOMPARE(process.state(), QProcess::Running);
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
    }

private:
    QProcess _server;
    quint16 _port = 0;
};

QTEST_GUILESS_MAIN(TestQualonServerValues)
#include "tst_qualonservervalues.moc"
