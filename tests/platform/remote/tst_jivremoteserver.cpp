// The server's defences: checked values and names, connections closed one at a time for
// garbage or slowness, the served folder's path checks and limits.
#include "platform/core/jivexception.h"
#include "platform/core/jivvariant.h"
#include "platform/remote/jivremoteqobject.h"
#include "platform/remote/jivremoteserver.h"
#include "tests/platform/remote/remotetestclient.h"
#include "tests/platform/remote/remotetesttarget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

class Counter : public QObject
{
    Q_OBJECT

public:
    std::atomic<int> count{0};

public slots:
    void addObservation(JivVariant) { count.fetch_add(1); }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestJivRemoteServer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(_dir.isValid());
        _host = std::make_unique<RemoteTestHost>();
        _server = std::make_unique<JivRemoteServer>();
        _server->serveObject("/tarn/", &_host->target);
        _server->serveFolder("/data/reports/", _dir.path() + "/reports");
        _server->setReadFilter("/tarn/", [](const QByteArray& name, const QVariant& value) {
            return name == "secret" ? QVariant(QStringLiteral("masked")) : value;
        });
        _server->setDroppableSignals({"image(JivVariant)"});
        _server->setSendQueueBytes(4 * 1024 * 1024);
        _server->listen(QHostAddress(QHostAddress::LocalHost), 0);
    }
    void cleanup()
    {
        _server.reset();
        _host.reset();
    }

    void refusesWhatIsNotDeclared_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("unknown property") << int(JivRemoteMessage::Get) << QByteArray("nothing") << QVariantList{};
        QTest::newRow("QObject's own property") << int(JivRemoteMessage::Get) << QByteArray("objectName") << QVariantList{};
        QTest::newRow("read-only property") << int(JivRemoteMessage::Set) << QByteArray("states") << QVariantList{1};
        QTest::newRow("text for an int") << int(JivRemoteMessage::Set) << QByteArray("count") << QVariantList{"12"};
        QTest::newRow("int for a time") << int(JivRemoteMessage::Set) << QByteArray("time") << QVariantList{5};
        QTest::newRow("no value") << int(JivRemoteMessage::Set) << QByteArray("count") << QVariantList{};
        QTest::newRow("signal as a method") << int(JivRemoteMessage::Invoke) << QByteArray("observation(JivVariant)")
                                            << QVariantList{QVariant::fromValue(JivVariant(1))};
        QTest::newRow("QObject's deleteLater") << int(JivRemoteMessage::Invoke) << QByteArray("deleteLater()") << QVariantList{};
        QTest::newRow("too few arguments") << int(JivRemoteMessage::Invoke) << QByteArray("join(QString,int)")
                                           << QVariantList{"a"};
        QTest::newRow("list for an int argument") << int(JivRemoteMessage::Invoke) << QByteArray("join(QString,int)")
                                                  << QVariantList{"a", QVariantList{3}};
    }
    void refusesWhatIsNotDeclared()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, name);
        QFETCH(QVariantList, values);
        RemoteTestClient client(_server->serverPort());
        const JivRemoteMessage reply = client.ask(JivRemoteMessage::Kind(kind), "/tarn/", name, values);
        QCOMPARE(reply.kind, JivRemoteMessage::Error);
        QVERIFY(!reply.text.isEmpty());
        // The connection stays usable and the object unchanged.
        QCOMPARE(client.ask(JivRemoteMessage::Get, "/tarn/", "count").values, QVariantList{7});
    }

    void numbersMeetTheirDeclaredType()
    {
        RemoteTestClient client(_server->serverPort());
        // A qint64 for an int property is converted, as the codec widens integers.
        QCOMPARE(client.ask(JivRemoteMessage::Set, "/tarn/", "count", {qint64(12)}).kind, JivRemoteMessage::Reply);
        QCOMPARE(client.ask(JivRemoteMessage::Get, "/tarn/", "count").values, QVariantList{12});
    }

    void readFilterHidesSecrets()
    {
        JivRemoteQObject<QObject> proxy(QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(_server->serverPort()));
        QCOMPARE(proxy.property("secret").toString(), QStringLiteral("masked"));
    }

    void garbageClosesThatConnectionOnly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("oversized frame") << QByteArray::fromHex("ffffff7f") + QByteArray(16, 'x');
        QTest::newRow("unknown kind") << RemoteTestClient::message(JivRemoteMessage::Kind(99)).encodeFrame();
        QTest::newRow("reply sent to the server") << RemoteTestClient::message(JivRemoteMessage::Reply, 1).encodeFrame();
        QByteArray truncated = RemoteTestClient::message(JivRemoteMessage::Get, 1, "/tarn/", "count").encodeFrame();
        truncated.chop(3);
        truncated[0] = char(truncated.size() - 4);
        QTest::newRow("message shorter than its frame") << truncated;
    }
    void garbageClosesThatConnectionOnly()
    {
        QFETCH(QByteArray, bytes);
        JivRemoteQObject<QObject> proxy(QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(_server->serverPort()));
        RemoteTestClient attacker(_server->serverPort());
        attacker.write(bytes);
        QVERIFY(attacker.waitForClose());
        QCOMPARE(proxy.property("count").toInt(), 7);
        QCOMPARE(proxy.failureCount(), 0);
    }

    void slowClientLosesImagesThenItsConnection()
    {
        JivRemoteQObject<QObject> proxy(QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(_server->serverPort()));
        Counter counter;
        QObject::connect(&proxy, SIGNAL(observation(JivVariant)), &counter, SLOT(addObservation(JivVariant)), Qt::DirectConnection);
        RemoteTestClient stalled(_server->serverPort());
        stalled.socket().setReadBufferSize(4096);   // and it never reads
        for (const char* signal : {"image(JivVariant)", "observation(JivVariant)"})
            stalled.send(RemoteTestClient::message(JivRemoteMessage::Subscribe, 0, "/tarn/", signal));
        QTest::qWait(200);

        // Large images and small observations, far beyond the stalled client's queue and
        // the socket buffers: the emitting thread is never held up.
        const JivVariant picture(QString(100000, QLatin1Char('p')));
        const JivVariant defect(QString(20000, QLatin1Char('d')));
        QMetaObject::invokeMethod(&_host->target, [this, picture, defect] {
            // Paced as a line produces them, so that a client that reads keeps up.
            for (int i = 0; i < 1000; ++i) {
                emit _host->target.image(picture);
                emit _host->target.observation(defect);
                QThread::usleep(2000);
            }
        }, Qt::BlockingQueuedConnection);
        QTRY_COMPARE(counter.count.load(), 1000);
        QTRY_COMPARE(_server->connectionCount(), 1);
        QVERIFY(_server->droppedFrames() > 0);
        QCOMPARE(proxy.failureCount(), 0);
    }

    void servesFilesInsideItsFolderOnly_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("exists");
        QTest::newRow("file") << QByteArray("/data/reports/index.txt") << false << true;
        QTest::newRow("nested file") << QByteArray("/data/reports/images/2612/1.png") << false << true;
        QTest::newRow("missing file") << QByteArray("/data/reports/none.txt") << false << false;
        QTest::newRow("parent") << QByteArray("/data/reports/../outside.txt") << true << false;
        QTest::newRow("parent inside") << QByteArray("/data/reports/images/../index.txt") << true << false;
        QTest::newRow("double slash") << QByteArray("/data/reports//etc/passwd") << true << false;
        QTest::newRow("link out") << QByteArray("/data/reports/escape/outside.txt") << true << false;
        QTest::newRow("link to a file out") << QByteArray("/data/reports/secret.txt") << true << false;
        QTest::newRow("backslash") << QByteArray("/data/reports/..\\outside.txt") << true << false;
    }
    void servesFilesInsideItsFolderOnly()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, refused);
        QFETCH(bool, exists);
        writeFile(_dir.path() + "/reports/index.txt", "index");
        writeFile(_dir.path() + "/reports/images/2612/1.png", "png");
        writeFile(_dir.path() + "/outside.txt", "outside");
        QFile::link(_dir.path(), _dir.path() + "/reports/escape");
        QFile::link(_dir.path() + "/outside.txt", _dir.path() + "/reports/secret.txt");

        RemoteTestClient client(_server->serverPort());
        const JivRemoteMessage asked = client.ask(JivRemoteMessage::FileExists, path);
        QCOMPARE(asked.kind, refused ? JivRemoteMessage::Error : JivRemoteMessage::Reply);
        QCOMPARE(asked.number != 0, exists);
        const JivRemoteMessage read = client.ask(JivRemoteMessage::ReadFile, path);
        QCOMPARE(read.kind, exists ? JivRemoteMessage::Reply : JivRemoteMessage::Error);
        QVERIFY(!read.bytes.contains("outside"));
    }

    void fileAboveTheLimitIsAnError()
    {
        writeFile(_dir.path() + "/reports/big.txt", QByteArray(1000, 'b'));
        RemoteTestClient client(_server->serverPort());
        QCOMPARE(client.ask(JivRemoteMessage::ReadFile, "/data/reports/big.txt", {}, {}, 1000).bytes.size(), 1000);
        const JivRemoteMessage refused = client.ask(JivRemoteMessage::ReadFile, "/data/reports/big.txt", {}, {}, 999);
        QCOMPARE(refused.kind, JivRemoteMessage::Error);
        QVERIFY(refused.bytes.isEmpty());
    }

    void portInUseIsAClearError()
    {
        JivRemoteServer second;
        try {
            second.listen(QHostAddress(QHostAddress::LocalHost), _server->serverPort());
            QFAIL("listening on a port in use succeeded");
        } catch (const JivException& e) {
            QVERIFY2(e.message().contains(QString::number(_server->serverPort())), qPrintable(e.message()));
        }
    }

private:
    QTemporaryDir _dir;
    std::unique_ptr<RemoteTestHost> _host;
    std::unique_ptr<JivRemoteServer> _server;
};

QTEST_GUILESS_MAIN(TestJivRemoteServer)
#include "tst_jivremoteserver.moc"
