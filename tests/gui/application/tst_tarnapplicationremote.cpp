// TarnApplication connected to engines behind the remote-object proxy: an engine server
// in another process on loopback (guitestserver), and an engine made in this process
// behind the proxy ("class://" from the settings). Health messages at their moments with
// the layer's test clock; a killed server drops the connection at the next tick with
// proxy and model deleted while views keep their iterators; acknowledgement through the
// proxy to the simulator's latched output.
#include "tests/gui/application/guitestpresets.h"
#include "tests/gui/guitestmain.h"
#include "tests/support/bannerserver.h"
#include "tests/support/fullbacklogport.h"
#include "tests/support/tarngui/engineserverprocess.h"
#include "tests/support/tarngui/observationfeed.h"

#include "gui/models/tarnobservationmodel.h"
#include "platform/core/jivlog.h"
#include "platform/remote/jivremoteobject.h"
#include "gui/application/tarnclientsettings.h"

#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace {

// Gives -1 without a proxy, whether there is no engine at all or one that is no JivRemoteObject. A
// result of 0 therefore shows both that a proxy is in place and that it has had no failure, and
// waiting for more than 0 cannot succeed once the proxy is gone.
int failureCount()
{
    const auto* remote = dynamic_cast<const JivRemoteObject*>(connection()->engine());
    return remote ? remote->failureCount() : -1;
}

// Runs one health check by hand, so a test can first set the clock or wait for an event and then
// see exactly what that single check does.
void tick()
{
    connection()->checkHealth();
}

// Compared as a whole text, so the 10 seconds are part of what is expected, even where the test
// lets 70 seconds pass.
const QString silenceMessage = QStringLiteral("No server status updates received in 10 seconds.");
const QString failureMessage = QStringLiteral("Failure in communication between client and server.");

// What a view does with the model: it keeps iterators and reads through them, and on
// connectionLost() it still finds the model and lets go of it.
class View : public QObject
{
public:
    explicit View(TarnAbstractObservationModel* model) : _model(model)
    {
        QObject::connect(model, &TarnAbstractObservationModel::defectsAdded, this,
                         [this](const TarnDefectIterator& it) { defects.append(it); });
        // The slot reads productCount() through the plain pointer, which works only while the
        // model still exists. This is how the tests show that connectionLost() comes before the
        // deletion. The view as context object ends both connections when it goes out of scope.
        QObject::connect(app(), &TarnApplication::connectionLost, this, [this] {
            modelAtLoss = connection()->model();
            engineAtLoss = connection()->engine();
            productsAtLoss = _model ? _model->productCount() : -1;
        });
    }
    QList<TarnDefectIterator> defects;
    // Both pointers are only compared with null afterwards: what they point to is deleted in the
    // same health check that emits the signal.
    QObject* modelAtLoss = nullptr;
    QObject* engineAtLoss = nullptr;
    // Stays -1 if connectionLost() never came, which keeps that case apart from a model with 0
    // products.
    int productsAtLoss = -1;

private:
    TarnAbstractObservationModel* _model;
};

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so every one of
// them starts without a connection, with fresh presets and with no server process left from the
// one before.
class TstTarnApplicationRemote : public QObject
{
    Q_OBJECT

private:
    EngineServerProcess _server{guiTestServer()};

    // The extra arguments go before the engine's name. The address is known only once the server
    // has started, so start() has to come before setAddress().
    void connectToTestServer(const QStringList& extra = {})
    {
        QVERIFY(_server.start(extra + QStringList{QStringLiteral("HarnessEngine")}));
        connection()->setAddress(_server.address());
        QVERIFY(app()->connectToServer());
        QVERIFY(connection()->isRemote());
    }

private slots:
    void init()
    {
        // The wall clock follows the real one (the server's engine reads that), the
        // stopwatches move only when the test says.
        testClock()->advanceMilliseconds(120000);
        // Clock offsets are compared to within 1000 ms, and this holds only if this process and
        // the server's engine read the same time.
        testClock()->setDateTimeUtc(QDateTime::currentDateTimeUtc());
        HarnessEngine::presets() = applicationTestPresets();
    }
    // Disconnecting comes before the kill, so the client lets go of the engine while the server
    // still answers.
    void cleanup()
    {
        app()->disconnectFromServer();
        _server.kill();
    }

    void connectsToAnEngineServer()
    {
        QSignalSpy established(app(), &TarnApplication::connectionEstablished);
        connectToTestServer();
        QCOMPARE(established.count(), 1);
        QVERIFY(connection()->engine() != nullptr);
        QCOMPARE(failureCount(), 0);
        QCOMPARE(connection()->engine()->property("version").toString(), QStringLiteral("9.8.7"));
        QCOMPARE(app()->serverVersion(), QStringLiteral("9.8.7"));
        QCOMPARE(app()->outputAcknowledgement()->states(), (QList<int>{0, 0, 0}));
        QCOMPARE(connection()->productWidth(), 1024.0);
        QVERIFY(qAbs(connection()->clockOffset()) < 1000);
        QVERIFY(qobject_cast<TarnObservationModel*>(connection()->model()));
        QCOMPARE(TarnClientSettings().value("serverAddress").toString(),
                 _server.address());

        // Observations and status updates come through the proxy.
        QSignalSpy added(connection()->model(), &TarnAbstractObservationModel::defectsAdded);
        // The call goes to the server and its signal comes back through the event loop, so the
        // result has to be waited for. The spy must exist before the call.
        QMetaObject::invokeMethod(connection()->engine(), "emitObservation",
                                  Q_ARG(JivVariant, ObservationFeed::variant(ObservationFeed::plainDefect(77, 0))));
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(connection()->model()->defectCount(77), 1);
        QSignalSpy states(app()->outputAcknowledgement(), &TarnOutputAcknowledgement::statesChanged);
        // State 3 is an output waiting for acknowledgement. The acknowledgement below turns it
        // into 2 and leaves the two zeros alone.
        QMetaObject::invokeMethod(connection()->engine(), "emitOutputStates", Q_ARG(QVariantList, (QVariantList{0, 3, 0})));
        QTRY_COMPARE(states.count(), 1);
        QVERIFY(app()->outputAcknowledgement()->needsAcknowledgement());

        // The acknowledgement reaches the remote engine.
        app()->acknowledgeOutputs();
        // Compared without waiting: the client changes its own states within acknowledgeOutputs()
        // and does not need a report from the engine first.
        QCOMPARE(app()->outputAcknowledgement()->states(), (QList<int>{0, 2, 0}));
    }

    void storeOfTheModel_data()
    {
        QTest::addColumn<QString>("databaseUri");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("storeAtServer");
        QTest::newRow("report files") << "file:///var/qualon/reports" << int(TarnObservationStore::ReportFiles)
                                      << "/data/reports/";
        QTest::newRow("database") << "psql://inspector@db/line" << int(TarnObservationStore::Database) << "";
        QTest::newRow("no writer") << "" << int(TarnObservationStore::Database) << "";
        // The scheme is compared with regard to case: "FILE" counts as a database and its URI is
        // left as it is.
        QTest::newRow("capital scheme is no file") << "FILE:///x" << int(TarnObservationStore::Database) << "";
    }
    void storeOfTheModel()
    {
        QFETCH(QString, databaseUri);
        QFETCH(int, kind);
        QFETCH(QString, storeAtServer);
        connectToTestServer({QStringLiteral("--database-uri"), databaseUri});
        QCOMPARE(int(connection()->store().kind), kind);
        QCOMPARE(connection()->store().uri, storeAtServer.isEmpty() ? databaseUri : _server.address() + storeAtServer);
    }

    void classAddressGivesAProxyInThisProcess()
    {
        // Set before connecting, because the engine is made in this process during
        // connectToServer().
        HarnessEngine::presets().databaseUri = QStringLiteral("file:///tmp/reports");
        connection()->setAddress(QStringLiteral("class://HarnessEngine"));
        QVERIFY(app()->connectToServer());
        QVERIFY(connection()->isRemote());
        QCOMPARE(failureCount(), 0);
        QCOMPARE(int(connection()->store().kind), int(TarnObservationStore::ReportFiles));
        // Without a server address to put in front, the file URI stays as the engine gave it,
        // unlike in storeOfTheModel().
        QCOMPARE(connection()->store().uri, QStringLiteral("file:///tmp/reports"));
    }

    void unreachableServer()
    {
        // Starting and killing a server yields a well-formed address at which nobody answers any
        // more.
        QVERIFY(_server.start({QStringLiteral("HarnessEngine")}));
        const QString address = _server.address();
        _server.kill();
        QSignalSpy lost(app(), &TarnApplication::connectionLost);
        connection()->setAddress(address);
        Jiv::LogCapture log;
        QVERIFY(!app()->connectToServer());
        QVERIFY(connection()->engine() == nullptr);
        QVERIFY(connection()->model() == nullptr);
        // A connection that was never established cannot be lost, so views hear nothing of a
        // failed attempt.
        QCOMPARE(lost.count(), 0);
        // One line, and it says why.
        QCOMPARE(log.count("Orvo"), 1);
        QCOMPARE(log.count("Orvo", QtWarningMsg, QStringLiteral("Not connected to %1: ").arg(address)), 1);
    }

    void failedConnectionSaysWhy_data()
    {
        // What the port answers with (nobody listens without one), and what the client
        // then says.
        QTest::addColumn<QByteArray>("banner");
        QTest::addColumn<QString>("reason");
        // The %1 is filled in with the port once it is known. The reasons are searched for as
        // parts of the message, so the next row can stop in the middle of a sentence.
        QTest::newRow("nobody listens") << QByteArray() << "Cannot connect to 127.0.0.1:%1: Connection refused";
        QTest::newRow("another protocol") << QByteArray("SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3\r\n")
                                          << "127.0.0.1:%1 sent what cannot be read: A frame of ";
    }
    void failedConnectionSaysWhy()
    {
        QFETCH(QByteArray, banner);
        QFETCH(QString, reason);
        std::unique_ptr<BannerServer> other;
        if (!banner.isEmpty())
            other = std::make_unique<BannerServer>(banner);
        // An empty banner leaves the pointer null and selects a port without a listener.
        const quint16 port = other ? other->port() : FullBacklogPort::closedPort();
        QVERIFY(port > 0);
        reason = reason.arg(port);
        connection()->setAddress(QStringLiteral("tcp://127.0.0.1:%1").arg(port));
        Jiv::LogCapture log;
        // Retries as the client window makes them, every few seconds: the reason each
        // time, in the log once.
        for (int attempt = 0; attempt < 4; ++attempt) {
            QVERIFY(!app()->connectToServer());
            QVERIFY2(connection()->errorString().contains(reason), qPrintable(connection()->errorString()));
            // The attempts fall at 0, 3, 6 and 9 seconds and the one after the loop at 12, so the
            // interval between log lines must end after 9 seconds and by 12.
            testClock()->advanceMilliseconds(3000);
        }
        QCOMPARE(log.count("Orvo", QtWarningMsg), 1);
        QCOMPARE(log.count("Orvo", QtWarningMsg, reason), 1);
        // Once the interval is over, one line again for the attempts since.
        QVERIFY(!app()->connectToServer());
        QCOMPARE(log.count("Orvo", QtWarningMsg, reason), 2);
        // The 4 counts the three silent attempts at 3, 6 and 9 seconds and the one at 12 that
        // writes this line.
        QCOMPARE(log.count("Orvo", QtWarningMsg, QStringLiteral("(4 attempts since the last line)")), 1);
        // A connection that works clears the reason.
        QVERIFY(_server.start({QStringLiteral("HarnessEngine")}));
        connection()->setAddress(_server.address());
        QVERIFY(app()->connectToServer());
        QCOMPARE(connection()->errorString(), QString());
    }

    void silenceDropsTheConnection()
    {
        connectToTestServer();
        View view(connection()->model());
        QSignalSpy lost(app(), &TarnApplication::connectionLost);
        Jiv::LogCapture log;
        // Exactly 10 seconds are still allowed; the connection drops only beyond that.
        testClock()->advanceMilliseconds(10000);
        tick();
        QCOMPARE(lost.count(), 0);
        QVERIFY(connection()->engine() != nullptr);

        // A status update restarts the silence.
        QSignalSpy states(app()->outputAcknowledgement(), &TarnOutputAcknowledgement::statesChanged);
        // The list differs from the initial zeros, as statesChanged is what shows that the update
        // has arrived. The clock may move on only after that, or the update would count as later
        // than it was.
        QMetaObject::invokeMethod(connection()->engine(), "emitOutputStates", Q_ARG(QVariantList, (QVariantList{1, 0, 0})));
        QTRY_COMPARE(states.count(), 1);
        testClock()->advanceMilliseconds(10000);
        tick();
        QCOMPARE(lost.count(), 0);

        // However long the silence, the message names the limit.
        testClock()->advanceMilliseconds(60000);
        tick();
        QCOMPARE(lost.count(), 1);
        QCOMPARE(log.count("Orvo", QtCriticalMsg, silenceMessage), 1);
        QCOMPARE(log.count("Orvo", QtCriticalMsg, failureMessage), 0);
        // The view still found engine and model during the signal, while both are gone once the
        // tick returns.
        QVERIFY(view.engineAtLoss != nullptr);
        QVERIFY(view.modelAtLoss != nullptr);
        QVERIFY(connection()->engine() == nullptr);
        QVERIFY(connection()->model() == nullptr);
        // Never shown to the operator.
        tick();
        // A check without an engine reports nothing, so one loss gives one signal however often
        // the check runs.
        QCOMPARE(lost.count(), 1);
    }

    void killedServerDropsTheConnectionAtTheNextTick()
    {
        connectToTestServer();
        TarnAbstractObservationModel* model = connection()->model();
        View view(model);
        QMetaObject::invokeMethod(connection()->engine(), "emitObservation",
                                  Q_ARG(JivVariant, ObservationFeed::variant(ObservationFeed::plainDefect(5, 0))));
        QTRY_COMPARE(view.defects.size(), 1);
        // These become null when the objects are deleted. No event loop runs between the tick and
        // the checks on them, so a deletion put off until later would show.
        QPointer<QObject> proxy = connection()->engine();
        QPointer<TarnAbstractObservationModel> watchedModel = model;
        QSignalSpy lost(app(), &TarnApplication::connectionLost);
        QSignalSpy messages(app(), &TarnApplication::textMessage);
        Jiv::LogCapture log;

        _server.kill();
        // The failure alone does not end the connection: the count can be read only while the
        // proxy is still there. The drop itself is left to the tick.
        QTRY_VERIFY_WITH_TIMEOUT(failureCount() > 0, 20000);
        tick();
        QCOMPARE(lost.count(), 1);
        QCOMPARE(log.count("Orvo", QtCriticalMsg, failureMessage), 1);
        // The clock has not moved since the connection was made, so only the failure can be the
        // cause.
        QCOMPARE(log.count("Orvo", QtCriticalMsg, silenceMessage), 0);
        QCOMPARE(view.productsAtLoss, 1);
        QVERIFY(proxy.isNull());
        QVERIFY(watchedModel.isNull());
        QCOMPARE(messages.count(), 0);
        // The view's iterators outlive the model: invalid, and safe to use.
        QVERIFY(!view.defects.first().isValid());
        QVERIFY(view.defects.first().operator->() == nullptr);
        TarnDefectIterator moved = view.defects.first();
        ++moved;
        QVERIFY(!moved.isValid());
        // An iterator whose model is gone has nothing to acknowledge, so a view may keep asking
        // for its state.
        QCOMPARE(int(app()->outputAcknowledgement()->state(view.defects.first())),
                 int(Tarn::AcknowledgementNotRequired));
        app()->acknowledgeOutputs(); // without an engine: nothing
        // Delivers whatever is still queued, now that engine and model no longer exist.
        QCoreApplication::processEvents();
    }

    void silenceAndFailureTogether()
    {
        connectToTestServer();
        QSignalSpy lost(app(), &TarnApplication::connectionLost);
        Jiv::LogCapture log;
        _server.kill();
        QTRY_VERIFY_WITH_TIMEOUT(failureCount() > 0, 20000);
        // One millisecond over the limit, so that silence and failure are both found by the same
        // tick.
        testClock()->advanceMilliseconds(10001);
        tick();
        QCOMPARE(lost.count(), 1);
        const QList<Jiv::LogRecord> records = log.records();
        QStringList texts;
        for (const Jiv::LogRecord& record : records) {
            if (record.module == "Orvo")
                texts.append(record.text);
        }
        // Both causes are logged, silence first, yet the connection is lost only once.
        QCOMPARE(texts, (QStringList{silenceMessage, failureMessage}));
    }

    void clockIsCheckedAgainAfterFifteenMinutes()
    {
        connectToTestServer();
        QSignalSpy messages(app(), &TarnApplication::textMessage);
        connection()->engine()->setProperty("clockAhead", qint64(30000));
        // Reading the value back through the proxy shows that the engine has it before any time
        // passes.
        QCOMPARE(connection()->engine()->property("clockAhead").toLongLong(), qint64(30000));
        int minute = 0;
        // One minute passes, with a status update so that the silence never counts.
        auto nextMinute = [&] {
            testClock()->advanceMilliseconds(60000);
            // The wall clock stays with real time while the stopwatches jump, so the measured
            // offset holds clockAhead and not the minutes played through.
            testClock()->setDateTimeUtc(QDateTime::currentDateTimeUtc());
            QSignalSpy update(app()->outputAcknowledgement(), &TarnOutputAcknowledgement::statesChanged);
            // The first output alternates between 1 and 0, since an unchanged list would give no
            // statesChanged to wait for. The update has to be in before the tick, as a minute is
            // far beyond the 10 seconds of silence allowed.
            QMetaObject::invokeMethod(connection()->engine(), "emitOutputStates",
                                      Q_ARG(QVariantList, (QVariantList{++minute % 2, 0, 0})));
            QTRY_COMPARE(update.count(), 1);
            tick();
            QVERIFY(connection()->engine() != nullptr);
        };
        // The stopwatch runs since the application started, so the first check comes
        // at the latest 16 minutes on.
        while (messages.isEmpty() && minute < 16)
            nextMinute();
        QCOMPARE(messages.count(), 1);
        // The expected text is made from the measured offset, because the division drops the rest:
        // 30000 ms gives 30, but 29990 ms gives 29.
        QCOMPARE(messages.at(0).at(0).toString(),
                 QStringLiteral("The clock skew between this computer and the server is %1 seconds.")
                     .arg(connection()->clockOffset() / 1000));
        QCOMPARE(messages.at(0).at(1).toInt(), 1);
        QCOMPARE(messages.at(0).at(2).toInt(), 0);
        QVERIFY(qAbs(connection()->clockOffset() - 30000) < 1000);

        // The next check comes after more than 15 minutes: not at the 15th, at the 16th.
        connection()->engine()->setProperty("clockAhead", qint64(60000));
        // Fifteen steps make 900 seconds, which is not yet more than 15 minutes; the sixteenth
        // makes 960 and brings the second message.
        for (int i = 0; i < 15; ++i)
            nextMinute();
        QCOMPARE(messages.count(), 1);
        nextMinute();
        QCOMPARE(messages.count(), 2);
        QVERIFY(qAbs(connection()->clockOffset() - 60000) < 1000);
    }

    void acknowledgementReachesTheSimulator()
    {
        // The simulator comes from plug-ins, which the server process has to load itself: each
        // path follows its own "--plugin", and the engine's name comes last.
        QStringList arguments;
        for (const QString& plugin : TarnApplicationFixture::simulatorPlugins())
            arguments << QStringLiteral("--plugin") << plugin;
        QVERIFY(_server.start(arguments << QStringLiteral("TarnPlasticDemoEngine")));
        connection()->setAddress(_server.address());
        QVERIFY(app()->connectToServer());
        QCOMPARE(app()->outputAcknowledgement()->states().size(), 6);
        // Queued, so the call is made only when the wait below runs the event loop.
        QMetaObject::invokeMethod(connection()->engine(), "setDigitalOutputState", Qt::QueuedConnection, Q_ARG(int, 0),
                                  Q_ARG(bool, true));
        QTRY_VERIFY_WITH_TIMEOUT(app()->outputAcknowledgement()->needsAcknowledgement(), 10000);
        QSignalSpy acknowledgement(app()->outputAcknowledgement(),
                                   &TarnOutputAcknowledgement::acknowledgementStateChanged);
        app()->acknowledgeOutputs();
        QCOMPARE(app()->outputAcknowledgement()->states().value(0), 2);
        // The first change is the client's own and the next follows the engine's report. Only then
        // is nothing left to acknowledge, although the state already reads 2.
        QTRY_VERIFY_WITH_TIMEOUT(acknowledgement.count() >= 2, 10000);
        QVERIFY(!app()->outputAcknowledgement()->needsAcknowledgement());
        // Read from the engine itself, so this shows the output at the server and not just the
        // client's record of it.
        QCOMPARE(connection()->engine()->property("digitalOutputStates").toList().value(0).toInt(), 2);
    }
};

int main(int argc, char** argv)
{
    // Called for its effect alone, ahead of guiTestMain(), so that the test clock is there before
    // the application and its stopwatches.
    testClock();
    GuiTestSetup setup;
    // The tests compare message texts in English, so the language must not depend on the system.
    setup.arguments = {"-l", "en"};
    return guiTestMain<TstTarnApplicationRemote>(argc, argv, setup);
}

#include "tst_tarnapplicationremote.moc"
