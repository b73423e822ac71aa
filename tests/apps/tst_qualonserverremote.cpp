// A client in this process against the engine server in another: the plastic film
// simulator served over loopback, its properties, slots, signals and report files, and
// the server holding up when clients stall, drip, pipeline or send garbage, a large report
// file read whole, and the server going away.
#include "core/classification/tarnclassinfo.h"
#include "core/classification/tarnruleclassifier.h"
#include "core/tarn.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivvariant.h"
#include "platform/net/jivfileinfo.h"
#include "platform/net/jivnetwork.h"
#include "platform/remote/jivremoteqobject.h"
#include "platform/remote/jivremoteserverconnection.h"
#include "tests/platform/remote/remotetestclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

constexpr int maxClients = 64;

// The resident memory of a process, from /proc.
qint64 residentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// The bytes the kernel holds received and not yet read by the owner of the loopback
// connection from localPort to remotePort (its row in /proc/net/tcp), or -1 when there is
// no such established connection.
qint64 unreadBytes(quint16 localPort, quint16 remotePort)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const auto port = [](const QByteArray& address) { return address.mid(address.indexOf(':') + 1).toUInt(nullptr, 16); };
    for (const QByteArray& line : table.readAll().split('\n')) {
        // sl local_address rem_address st tx_queue:rx_queue ...
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || fields.at(3) != "01" || port(fields.at(1)) != localPort || port(fields.at(2)) != remotePort)
            continue;
        return fields.at(4).mid(fields.at(4).indexOf(':') + 1).toLongLong(nullptr, 16);
    }
    return -1;
}

class Listener : public QObject
{
    Q_OBJECT

public:
    std::atomic<int> observations{0};
    std::atomic<int> images{0};
    std::atomic<int> states{0};
    QVariantList lastStates;

public slots:
    void addObservation(JivVariant) { observations.fetch_add(1); }
    void addImage(JivVariant image)
    {
        if (image.type() != 0)
            images.fetch_add(1);
    }
    void takeStates(QVariantList list)
    {
        lastStates = list;
        states.fetch_add(1);
    }
};

} // namespace

class TestQualonServerRemote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_reports.isValid());
        _server.setProcessChannelMode(QProcess::SeparateChannels);
        _server.start(qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/qualonserver"),
                      {"--listen", "127.0.0.1:0", "--quiet", "--seconds", "600", "-s",
                       "databaseUri=file://" + _reports.path() + "/", "TarnPlasticDemoEngine"});
        QVERIFY(_server.waitForStarted());
        static const QRegularExpression serving(QStringLiteral("Serving the engine at (tcp://127\\.0\\.0\\.1:\\d+)/tarn/"));
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT(serving.match(QString::fromUtf8(output += _server.readAllStandardOutput())).hasMatch(), 60000);
        _address = serving.match(QString::fromUtf8(output)).captured(1);
        _port = quint16(_address.section(QLatin1Char(':'), -1).toUInt());
        _engine = std::make_unique<JivRemoteQObject<QObject>>(_address + "/tarn/");
        _engine->setMaxFailureCount(0);
    }
    void cleanupTestCase()
    {
        _engine.reset();
        if (_server.state() != QProcess::NotRunning) {
            _server.kill();
            _server.waitForFinished();
        }
    }

    void propertiesWithTheirTypes()
    {
        QCOMPARE(_engine->metaObject()->className(), "TarnPlasticDemoEngine");
        const QDateTime time = _engine->property("time").toDateTime();
        QVERIFY(time.isValid());
        QCOMPARE(time.timeSpec(), Qt::UTC);
        QVERIFY(qAbs(time.msecsTo(QDateTime::currentDateTimeUtc())) < 60000);
        QCOMPARE(_engine->property("databaseUri").toString(), "file://" + _reports.path() + "/");
        QVERIFY(_engine->setProperty("systemName", QStringLiteral("Linie 4")));
        QCOMPARE(_engine->property("systemName").toString(), QStringLiteral("Linie 4"));
        QCOMPARE(_engine->property("digitalOutputStates").metaType(), QMetaType::fromType<QVariantList>());

        // A classifier goes out and comes back through its archive form.
        const QVariant read = _engine->property("defectRuleClassifier");
        QCOMPARE(read.metaType().name(), "TarnRuleClassifier");
        TarnRuleClassifier classifier = read.value<TarnRuleClassifier>();
        QList<TarnClassInfo> infos = classifier.classInfos();
        TarnClassInfo renamed;
        renamed.setName(QStringLiteral("Fremdkörper"));
        infos.append(renamed);
        classifier.setClassInfos(infos);
        QVERIFY(_engine->setProperty("defectRuleClassifier", QVariant::fromValue(classifier)));
        const TarnRuleClassifier back = _engine->property("defectRuleClassifier").value<TarnRuleClassifier>();
        QCOMPARE(back.classCount(), infos.size());
        QCOMPARE(back.classInfos().last().name(), QStringLiteral("Fremdkörper"));
    }

    // Every property a client is shown can be read and comes as a value; the one no
    // client can decode (the custom measure, an operation) is not shown at all, so the
    // server never fails to encode a reply.
    void everyServedPropertyIsSent()
    {
        const QMetaObject* meta = _engine->metaObject();
        QVERIFY(meta->indexOfProperty("customDefectMeasure") < 0);
        QVERIFY(meta->indexOfProperty("customDefectMeasureName") >= 0);
        QStringList unread;
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const char* name = meta->property(i).name();
            if (!_engine->property(name).isValid())
                unread << QLatin1String(name);
        }
        QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QStringLiteral(", "))));
        const QString log = serverLogLines().join(QLatin1Char('\n'));
        QVERIFY2(!log.contains(QLatin1String("Unsupported QVariant user type")), qPrintable(log));
    }

    void slotsWithAndWithoutResults()
    {
        int first = 0;
        int second = 0;
        QVERIFY(QMetaObject::invokeMethod(_engine.get(), "generateUniqueId", Qt::DirectConnection, Q_RETURN_ARG(int, first)));
        QVERIFY(QMetaObject::invokeMethod(_engine.get(), "generateUniqueId", Qt::DirectConnection, Q_RETURN_ARG(int, second)));
        QVERIFY2(first >= 0 && second == first + 1, qPrintable(QStringLiteral("%1 %2").arg(first).arg(second)));
        const Tarn::ProductId product = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(QMetaObject::invokeMethod(_engine.get(), "setProductCode", Qt::DirectConnection,
                                          QGenericArgument("Tarn::ProductId", &product), Q_ARG(QString, "A-17")));
        QVERIFY(QMetaObject::invokeMethod(_engine.get(), "setDigitalOutputState", Qt::QueuedConnection, Q_ARG(int, 0), Q_ARG(bool, true)));
        QTRY_VERIFY_WITH_TIMEOUT(_engine->property("digitalOutputStates").toList().value(0).toInt() != 0, 10000);
    }

    void signalsArrive()
    {
        Listener listener;
        QVERIFY(connect(_engine.get(), SIGNAL(observation(JivVariant)), &listener, SLOT(addObservation(JivVariant)), Qt::DirectConnection));
        QVERIFY(connect(_engine.get(), SIGNAL(image(JivVariant)), &listener, SLOT(addImage(JivVariant))));
        QVERIFY(connect(_engine.get(), SIGNAL(digitalOutputStates(QVariantList)), &listener, SLOT(takeStates(QVariantList))));
        QTRY_VERIFY_WITH_TIMEOUT(listener.observations.load() > 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(listener.images.load() > 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(listener.states.load() > 1, 30000);
        QVERIFY(!listener.lastStates.isEmpty());
    }

    void reportFilesAreServedReadOnly()
    {
        QVERIFY(QMetaObject::invokeMethod(_engine.get(), "changeRoll", Qt::DirectConnection));
        const QString root = _address + "/data/reports/";
        QTRY_VERIFY_WITH_TIMEOUT(JivFileInfo(root + "index.txt").exists(), 30000);
        QVERIFY(!JivNetwork::readFile(root + "index.txt").isEmpty());
        QVERIFY(!JivFileInfo(root + "no-such-product_defects.txt").exists());
        QVERIFY_THROWS_EXCEPTION(JivException, JivNetwork::readFile(root + "../../tests/apps/CMakeLists.txt"));
    }

    void otherClientsSurviveAStalledAndAGarbledOne()
    {
        RemoteTestClient stalled(_port);
        stalled.socket().setReadBufferSize(1024);
        for (const char* signal : {"image(JivVariant)", "observation(JivVariant)"})
            stalled.send(RemoteTestClient::message(JivRemoteMessage::Subscribe, 0, "/tarn/", signal));
        RemoteTestClient garbled(_port);
        garbled.write(QByteArray::fromHex("0c000000ff00000000") + QByteArray(8, '\xee'));
        QVERIFY(garbled.waitForClose());

        Listener listener;
        QVERIFY(connect(_engine.get(), SIGNAL(observation(JivVariant)), &listener, SLOT(addObservation(JivVariant)), Qt::DirectConnection));
        QTRY_VERIFY_WITH_TIMEOUT(listener.observations.load() > 20, 60000);
        QVERIFY(_engine->property("time").toDateTime().isValid());
        QCOMPARE(_engine->failureCount(), 0);
    }

    void stalledPeersNeverKeepAWorkingClientOut()
    {
        // Every slot the server has left: peers that stop in the middle of a frame, and
        // peers that drip one, a byte a second.
        const QByteArray frame = RemoteTestClient::message(JivRemoteMessage::Get, 1, "/tarn/", "time").encodeFrame();
        std::vector<std::unique_ptr<QTcpSocket>> peers;
        for (int i = 0; i < maxClients - 1; ++i) {
            peers.push_back(std::make_unique<QTcpSocket>());
            peers.back()->connectToHost(QStringLiteral("127.0.0.1"), _port);
            QVERIFY(peers.back()->waitForConnected(5000));
            peers.back()->write(i % 2 ? frame.left(frame.size() / 2) : frame.left(1));
        }
        int dripped = 1;
        QTimer drip;
        connect(&drip, &QTimer::timeout, this, [&] {
            for (std::size_t i = 0; i < peers.size(); i += 2)
                peers[i]->write(frame.mid(dripped, 1));
            ++dripped;
        });
        drip.start(1000);
        QTest::qWait(1500);   // all of them stalled beyond a tenth of the frame time-out

        JivRemoteQObject<QObject> working(_address + "/tarn/");
        QVERIFY(working.property("time").toDateTime().isValid());
        QCOMPARE(working.failureCount(), 0);
        // Each is closed within the frame time-out of 10 s.
        const auto connected = [&peers] {
            return std::count_if(peers.begin(), peers.end(), [](const auto& peer) {
                return peer->state() == QAbstractSocket::ConnectedState;
            });
        };
        QTRY_COMPARE_WITH_TIMEOUT(connected(), 0, 15000);
        QVERIFY(dripped < frame.size());
        QVERIFY(working.property("time").toDateTime().isValid());
        QCOMPARE(_engine->failureCount(), 0);
    }

    void pipeliningPeerIsBoundedAndOthersAreServed()
    {
        const auto medianRoundTrip = [this] {
            QList<qint64> micros;
            for (int i = 0; i < 31; ++i) {
                QElapsedTimer time;
                time.start();
                if (!_engine->property("time").toDateTime().isValid())
                    return qint64(-1);
                micros.append(time.nsecsElapsed() / 1000);
            }
            std::sort(micros.begin(), micros.end());
            return micros.at(micros.size() / 2);
        };
        const qint64 idle = medianRoundTrip();
        const qint64 residentBefore = residentBytes(_server.processId());

        // A million requests, and it reads none of the answers.
        QTcpSocket greedy;
        greedy.setReadBufferSize(4096);
        greedy.connectToHost(QStringLiteral("127.0.0.1"), _port);
        QVERIFY(greedy.waitForConnected(5000));
        QByteArray pipeline;
        for (quint32 id = 1; id <= 1000000; ++id)
            pipeline += RemoteTestClient::message(JivRemoteMessage::Get, id, "/tarn/", "time").encodeFrame();
        greedy.write(pipeline);
        // The server stops reading once it owes the peer as much as it queues for one
        // client: the requests it has not taken then wait unread in its socket, and stay
        // so while the peer reads nothing. It has stopped when they stay as they are while
        // it serves another client meanwhile (its one I/O thread would have read them
        // between those answers); how long that takes says nothing. (The peer's own send
        // queue proves nothing either: the kernel's buffers may grow to take the whole
        // pipeline in.)
        // Enough answers to another client that a server still reading the peer would
        // have used up what its socket buffers of the peer's requests (each answer waits
        // behind at most a batch of the peer's requests in the engine's thread) and read
        // the kernel's share again.
        const qint64 requestBytes = pipeline.size() / 1000000;
        const int answers = int(4 * JivRemoteServerConnection::readChunkBytes / requestBytes
                                / JivRemoteServerConnection::maxRequestsInFlight);
        const auto servedMeanwhile = [this, answers] {
            for (int i = 0; i < answers; ++i) {
                if (!_engine->property("time").toDateTime().isValid())
                    return false;
            }
            return true;
        };
        qint64 unread = -1;
        bool heldBack = false;
        QElapsedTimer waited;
        waited.start();
        while (!heldBack && greedy.state() == QAbstractSocket::ConnectedState && waited.elapsed() < 120000) {
            // The peer's socket hands the kernel what it still holds of the pipeline.
            QCoreApplication::processEvents();
            const qint64 before = unreadBytes(_port, greedy.localPort());
            QVERIFY(servedMeanwhile());
            unread = unreadBytes(_port, greedy.localPort());
            heldBack = before > 0 && unread == before;
        }
        QVERIFY2(heldBack, qPrintable(QStringLiteral("%1 bytes unread by the server, the peer %2 (%3)")
                                          .arg(unread)
                                          .arg(int(greedy.state()))
                                          .arg(greedy.errorString())));

        const qint64 busy = medianRoundTrip();
        const qint64 grown = residentBytes(_server.processId()) - residentBefore;
        qInfo("Round trip %lld us idle, %lld us beside the pipelining peer; the server grew by %lld KiB; %lld KiB "
              "wait unread in its socket, %lld KiB in the peer's.", idle, busy, grown / 1024, unread / 1024,
              greedy.bytesToWrite() / 1024);
        QVERIFY(idle > 0 && busy > 0);
        QVERIFY2(busy <= 10 * idle + 20000, qPrintable(QStringLiteral("%1 us against %2 us").arg(busy).arg(idle)));
#if !defined(__SANITIZE_ADDRESS__)
        // (The address sanitizer keeps freed memory aside, so there the figure tells nothing.)
        QVERIFY2(grown < 64 * 1024 * 1024, qPrintable(QString::number(grown)));
#endif
        // Held back, not served without bound, and not thrown out either: requests still wait
        // unread in the server's socket. (Not that none are read any more: the kernel may
        // grow the buffers on the way as it likes, 32 MiB here, and the server then sends
        // and reads on within its bounds.)
        QVERIFY(unreadBytes(_port, greedy.localPort()) > 0);
        QCOMPARE(greedy.state(), QAbstractSocket::ConnectedState);
    }

    // A peer that repeats what the server logs, each time on a new connection, or a value
    // that makes the engine fail at every frame, grows the server's log by a few lines in
    // all: one line per message and 10 s, whatever the number of connections, and the next
    // line says how many it stands for.
    void floodsOverManyConnectionsLogAFewLines_data()
    {
        QTest::addColumn<int>("flood");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown subscription") << int(UnknownSubscription) << "made a request that was refused";
        QTest::newRow("4 GiB frame header") << int(HugeHeader) << "Closing the connection of";
        QTest::newRow("unknown value tag") << int(UnknownValueTag) << "Unsupported QVariant type ID in deserialization";
        // The setter's reason, in its own line or in the server's.
        QTest::newRow("a value the setter refuses") << int(RefusedValue) << "maximumSpeed cannot be -1";
    }
    void floodsOverManyConnectionsLogAFewLines()
    {
        QFETCH(int, flood);
        QFETCH(QString, message);
        // One occurrence on a connection of its own, done once the server has dealt with it
        // (answered the request behind it, or closed the connection).
        const auto occur = [this, flood] {
            RemoteTestClient peer(_port);
            if (peer.socket().state() != QAbstractSocket::ConnectedState)
                return false;
            if (flood == HugeHeader) {
                peer.write(QByteArray(4, '\xff'));
                return peer.waitForClose();
            }
            if (flood == RefusedValue) {
                // The writer hears why, every time.
                const JivRemoteMessage refused = peer.ask(JivRemoteMessage::Set, "/tarn/", "maximumSpeed", {-1.0});
                return refused.kind == JivRemoteMessage::Error && refused.text.contains(QLatin1String("above 0"));
            }
            if (flood == UnknownSubscription) {
                peer.send(RemoteTestClient::message(JivRemoteMessage::Subscribe, 0, "/tarn/", "flood()"));
            } else {
                // A value of a type the codec has no form for travels as its tag alone.
                JivRemoteMessage set = RemoteTestClient::message(JivRemoteMessage::Set, 0, "/tarn/", "systemName");
                set.values = {QVariant(QUrl(QStringLiteral("http://flood")))};
                for (int i = 0; i < 10; ++i)
                    peer.send(set);
            }
            return peer.ask(JivRemoteMessage::Get, "/tarn/", "time").kind == JivRemoteMessage::Reply;
        };
        const auto lines = [this, &message] {
            return serverLogLines().filter(message);
        };
        const qsizetype before = lines().size();
        QElapsedTimer row;
        row.start();
        int occurrences = 0;
        while (occurrences < 2000 && row.elapsed() < 8000) {
            QVERIFY(occur());
            // Read as it comes: a server that logs much must not stall on a full pipe.
            if (++occurrences % 20 == 0)
                serverLogLines();
        }
        // The counts are kept: each line says how many it stands for (1 without a note), and
        // once the interval has passed since the last, the next one tells the rest of the
        // flood (each further occurrence is one more).
        const int flooded = occurrences;
        static const QRegularExpression counted(QStringLiteral("\\((\\d+) times since the last such line\\)"));
        qint64 told = 0;
        while (told < flooded && row.elapsed() < 60000) {
            QVERIFY(occur());
            ++occurrences;
            QTest::qWait(100);
            told = 0;
            for (const QString& line : lines().mid(before)) {
                const QRegularExpressionMatch note = counted.match(line);
                told += note.hasMatch() ? note.captured(1).toLongLong() : 1;
            }
        }
        const QStringList logged = lines().mid(before);
        qInfo("%d occurrences over many connections in %lld ms: %lld lines, standing for %lld.", occurrences,
              row.elapsed(), qint64(logged.size()), told);
        QVERIFY2(told >= flooded, qPrintable(logged.join(QLatin1Char('\n'))));
        QVERIFY2(logged.size() <= 2 + row.elapsed() / 10000, qPrintable(logged.join(QLatin1Char('\n'))));
        QVERIFY(_engine->property("time").toDateTime().isValid());
    }

    // Frames the overlapper refuses make the engine fail at every frame, and every failure
    // goes to the clients that listen for errors, whose operation argument has no archive
    // form: both lines come a few times in all, with their counts.
    void enginesFailingAtEveryFrameLogAFewLines()
    {
        std::vector<std::unique_ptr<RemoteTestClient>> listeners;
        for (int i = 0; i < 8; ++i) {
            listeners.push_back(std::make_unique<RemoteTestClient>(_port));
            listeners.back()->send(RemoteTestClient::message(JivRemoteMessage::Subscribe, 0, "/tarn/",
                                                             "errorOccured(JivOperation*,QString)"));
        }
        const QString error = QStringLiteral("Error in imageOverlapper: Size mismatch.");
        const QString unsupported = QStringLiteral("Unsupported QVariant user type in serialization: JivOperation*");
        const qsizetype errorsBefore = serverLogLines().filter(error).size();
        const qsizetype unsupportedBefore = serverLogLines().filter(unsupported).size();
        const QRect frameRect = _engine->property("frameRect").toRect();
        QElapsedTimer run;
        run.start();
        // Two rows a frame: too few for the overlapper, at every frame.
        QVERIFY(_engine->setProperty("frameRect", QRect(0, 0, frameRect.width() > 0 ? frameRect.width() : 512, 2)));
        static const QRegularExpression counted(QStringLiteral("\\((\\d+) times since the last such line\\)"));
        const auto told = [](const QStringList& lines) {
            qint64 most = 0;
            for (const QString& line : lines)
                most = qMax(most, counted.match(line).captured(1).toLongLong());
            return most;
        };
        QTRY_VERIFY_WITH_TIMEOUT(told(serverLogLines().filter(error).mid(errorsBefore)) > 10
                                     && told(serverLogLines().filter(unsupported).mid(unsupportedBefore)) > 10,
                                 60000);
        QVERIFY(_engine->setProperty("frameRect", frameRect));
        const QStringList errors = serverLogLines().filter(error).mid(errorsBefore);
        const QStringList unsupportedLines = serverLogLines().filter(unsupported).mid(unsupportedBefore);
        qInfo("In %lld ms: %lld lines of the engine's error standing for %lld, %lld of the codec's standing for %lld.",
              run.elapsed(), qint64(errors.size()), told(errors), qint64(unsupportedLines.size()), told(unsupportedLines));
        QVERIFY2(errors.size() <= 2 + run.elapsed() / 10000, qPrintable(errors.join(QLatin1Char('\n'))));
        QVERIFY2(unsupportedLines.size() <= 2 + run.elapsed() / 10000, qPrintable(unsupportedLines.join(QLatin1Char('\n'))));
        QVERIFY(_engine->property("time").toDateTime().isValid());
    }

    void largeReportFileIsReadWhole()
    {
        QByteArray bytes(40 * 1024 * 1024, '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char('a' + i % 23);
        QFile file(_reports.path() + "/large_defects.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        const QString root = _address + "/data/reports/";
        QVERIFY(JivNetwork::readFile(root + "large_defects.txt", 0) == bytes);
        QVERIFY(!JivFileInfo(root + QString(300, QLatin1Char('n'))).exists());
    }

    void killedServerRaisesTheFailureCount()
    {
        _server.kill();
        QVERIFY(_server.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(_engine->failureCount() > 0, 20000);
        QVERIFY_THROWS_EXCEPTION(JivException, _engine->property("time"));
    }

private:
    enum Flood { UnknownSubscription, HugeHeader, UnknownValueTag, RefusedValue };

    // The server's log (its standard error) so far, as lines.
    QStringList serverLogLines()
    {
        QCoreApplication::processEvents();
        _serverLog += _server.readAllStandardError();
        return QString::fromUtf8(_serverLog).split(QLatin1Char('\n'));
    }

    QTemporaryDir _reports;
    QByteArray _serverLog;
    QProcess _server;
    QString _address;
    quint16 _port = 0;
    std::unique_ptr<JivRemoteQObject<QObject>> _engine;
};

QTEST_GUILESS_MAIN(TestQualonServerRemote)
#include "tst_qualonserverremote.moc"
