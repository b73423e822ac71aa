// The engine server's remote service: where it listens, what it serves and what a remote
// client must not learn.
#include "apps/qualonserver/tarnremoteservice.h"
#include "platform/core/jivexception.h"
#include "platform/net/jivfileinfo.h"
#include "platform/net/jivnetwork.h"
#include "platform/remote/jivremoteqobject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

class FakeEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString databaseUri READ databaseUri WRITE setDatabaseUri)

public:
    explicit FakeEngine(const QString& uri) : _uri(uri) {}
    QString databaseUri() const { return _uri; }
    // As the engine's setter: the store is replaced even when the line cannot restart on it
    // (refused here for a folder named "norestart").
    bool setDatabaseUri(const QString& uri)
    {
        _uri = uri;
        return !uri.contains(QLatin1String("norestart"));
    }

private:
    QString _uri;
};

// The engine in a thread of its own, as the proxy's waiting calls need.
struct EngineThread
{
    explicit EngineThread(const QString& uri) : engine(uri)
    {
        thread.start();
        engine.moveToThread(&thread);
    }
    ~EngineThread()
    {
        thread.quit();
        thread.wait();
    }
    QThread thread;
    FakeEngine engine;
};

} // namespace

class TestTarnRemoteService : public QObject
{
    Q_OBJECT

private slots:
    void listenAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::newRow("loopback") << "127.0.0.1:3142" << "127.0.0.1" << 3142;
        QTest::newRow("every interface") << "0.0.0.0:4000" << "0.0.0.0" << 4000;
        QTest::newRow("IPv6 loopback") << "[::1]:3142" << "::1" << 3142;
        QTest::newRow("any free port") << "127.0.0.1:0" << "127.0.0.1" << 0;
        QTest::newRow("no port") << "127.0.0.1" << QString() << -1;
        QTest::newRow("no address") << ":3142" << QString() << -1;
        QTest::newRow("host name") << "line4:3142" << QString() << -1;
        QTest::newRow("port too large") << "127.0.0.1:65536" << QString() << -1;
        QTest::newRow("port not a number") << "127.0.0.1:http" << QString() << -1;
    }
    void listenAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(int, port);
        QHostAddress parsed;
        quint16 parsedPort = 1;
        QString error;
        const bool ok = TarnRemoteService::parseListenAddress(text, &parsed, &parsedPort, &error);
        QCOMPARE(ok, port >= 0);
        if (ok) {
            QCOMPARE(parsed, QHostAddress(address));
            QCOMPARE(int(parsedPort), port);
        } else {
            QVERIFY(error.contains(text));
        }
    }

    void listeningBeyondLoopbackIsWarnedOf_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("warned");
        QTest::newRow("loopback") << "127.0.0.1" << false;
        QTest::newRow("other loopback address") << "127.0.0.2" << false;
        QTest::newRow("IPv6 loopback") << "::1" << false;
        QTest::newRow("every interface") << "0.0.0.0" << true;
        QTest::newRow("every IPv6 interface") << "::" << true;
        QTest::newRow("one interface") << "192.0.2.5" << true;
    }
    void listeningBeyondLoopbackIsWarnedOf()
    {
        QFETCH(QString, address);
        QFETCH(bool, warned);
        const QString warning = TarnRemoteService::exposureWarning(QHostAddress(address));
        QCOMPARE(!warning.isEmpty(), warned);
        if (warned) {
            QVERIFY2(warning.contains(address) && warning.contains(QLatin1String("without any authentication"))
                         && warning.contains(QLatin1String("SSH tunnel")),
                     qPrintable(warning));
        }
    }

    void databasePasswordStaysOnTheServer()
    {
        EngineThread engine(QStringLiteral("psql://inspector:hunter2@db.line4/qualon"));
        TarnRemoteService service;
        QString error;
        QVERIFY2(service.start(&engine.engine, QHostAddress(QHostAddress::LocalHost), 0, &error), qPrintable(error));
        QVERIFY(service.reportRoot().isEmpty());
        JivRemoteQObject<QObject> proxy(service.address() + "/tarn/");
        const QString uri = proxy.property("databaseUri").toString();
        QVERIFY2(!uri.contains(QLatin1String("hunter2")), qPrintable(uri));
        QVERIFY(uri.contains(QLatin1String("inspector@db.line4/qualon")));
        // Without a report folder nothing is served under its path.
        QVERIFY_THROWS_EXCEPTION(JivException, JivFileInfo(service.address() + "/data/reports/index.txt").exists());
    }

    void reportFolderIsTheTextWritersFolder()
    {
        QTemporaryDir dir;
        QFile index(dir.path() + "/index.txt");
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("index");
        index.close();
        EngineThread engine("file://" + dir.path() + "/");
        TarnRemoteService service;
        QString error;
        QVERIFY2(service.start(&engine.engine, QHostAddress(QHostAddress::LocalHost), 0, &error), qPrintable(error));
        QCOMPARE(service.reportRoot(), dir.path() + "/");
        QCOMPARE(JivNetwork::readFile(service.address() + "/data/reports/index.txt"), QByteArray("index"));
    }

    void servedFolderFollowsTheStore()
    {
        QTemporaryDir dir;
        for (const char* name : {"first", "second", "norestart"}) {
            QVERIFY(QDir(dir.path()).mkdir(QLatin1String(name)));
            QFile index(dir.path() + '/' + QLatin1String(name) + "/index.txt");
            QVERIFY(index.open(QIODevice::WriteOnly));
            index.write(name);
        }
        EngineThread engine("file://" + dir.path() + "/first/");
        TarnRemoteService service;
        QString error;
        QVERIFY2(service.start(&engine.engine, QHostAddress(QHostAddress::LocalHost), 0, &error), qPrintable(error));
        JivRemoteQObject<QObject> proxy(service.address() + "/tarn/");
        const QString index = service.address() + "/data/reports/index.txt";
        QCOMPARE(JivNetwork::readFile(index), QByteArray("first"));

        // Each store a client writes, and what the server then reads at the path (empty: nothing).
        const struct
        {
            QString uri;
            QByteArray served;
        } stores[] = {
            {"file://" + dir.path() + "/second/", "second"},
            {QString(), QByteArray()},
            {"file://" + dir.path() + "/first/", "first"},
            {"file://" + dir.path() + "/norestart/", "norestart"},
        };
        for (const auto& store : stores) {
            try {
                proxy.setProperty("databaseUri", store.uri);
            } catch (const JivException&) {
                // The line could not restart: the store is the new one all the same.
            }
            QCOMPARE(engine.engine.databaseUri(), store.uri);
            if (store.served.isEmpty()) {
                QVERIFY(service.reportRoot().isEmpty());
                QVERIFY_THROWS_EXCEPTION(JivException, JivFileInfo(index).exists());
            } else {
                QCOMPARE(service.reportRoot(), store.uri.mid(7));
                QCOMPARE(JivNetwork::readFile(index), store.served);
            }
        }
    }

    void portInUseIsAClearError()
    {
        EngineThread engine{QString()};
        TarnRemoteService first;
        QString error;
        QVERIFY(first.start(&engine.engine, QHostAddress(QHostAddress::LocalHost), 0, &error));
        TarnRemoteService second;
        QVERIFY(!second.start(&engine.engine, QHostAddress(QHostAddress::LocalHost), first.port(), &error));
        QVERIFY2(error.contains(QString::number(first.port())), qPrintable(error));
        QVERIFY(second.address().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTarnRemoteService)
#include "tst_tarnremoteservice.moc"
