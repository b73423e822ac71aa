// Property writes from a peer: a value the property's type cannot hold, or one its setter
// refuses, is answered with an Error that says why, and the property keeps its value.
#include "platform/core/jivexception.h"
#include "platform/core/jivrefusal.h"
#include "platform/remote/jivremoteqobject.h"
#include "platform/remote/jivremoteserver.h"
#include "tests/platform/remote/remotetestclient.h"

#include <QTest>
#include <QThread>
#include <cmath>
#include <memory>

class RemoteWriteTarget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount)
    Q_PROPERTY(uint bytes READ bytes WRITE setBytes)
    Q_PROPERTY(Mode mode READ mode WRITE setMode)
    Q_PROPERTY(double speed READ speed WRITE setSpeed)

public:
    // A fixed type, so that any int is a defined value the setter may look at.
    enum Mode : int { Off = 0, On = 1, Burst = 4 };
    Q_ENUM(Mode)

    int count() const { return _count; }
    void setCount(int count) { _count = count; }
    uint bytes() const { return _bytes; }
    void setBytes(uint bytes) { _bytes = bytes; }
    Mode mode() const { return _mode; }
    void setMode(Mode mode) { _mode = mode; }
    double speed() const { return _speed; }
    void setSpeed(double speed)
    {
        if (!(speed > 0) || !std::isfinite(speed))
            JivRefusal::refuse("Test", QStringLiteral("A speed of %1 m/s cannot be run.").arg(speed));
        else
            _speed = speed;
    }

private:
    int _count = 7;
    uint _bytes = 9;
    Mode _mode = On;
    double _speed = 1.5;
};

class TestJivRemoteWrites : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        _thread.start();
        _target = std::make_unique<RemoteWriteTarget>();
        _target->moveToThread(&_thread);
        _server = std::make_unique<JivRemoteServer>();
        _server->serveObject("/tarn/", _target.get());
        _server->listen(QHostAddress(QHostAddress::LocalHost), 0);
    }
    void cleanup()
    {
        _server.reset();
        _thread.quit();
        _thread.wait();
        _target.reset();
    }

    void refusedWritesLeaveTheValue_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("error");   // empty: taken
        QTest::addColumn<QVariant>("after");
        QTest::newRow("int") << QByteArray("count") << QVariant(12) << QString() << QVariant(12);
        QTest::newRow("2^40 for an int") << QByteArray("count") << QVariant(qint64(1) << 40)
                                         << QStringLiteral("cannot hold the value 1099511627776") << QVariant(7);
        QTest::newRow("NaN for an int") << QByteArray("count") << QVariant(std::nan("")) << QStringLiteral("cannot hold")
                                        << QVariant(7);
        QTest::newRow("1e300 for an int") << QByteArray("count") << QVariant(1e300) << QStringLiteral("cannot hold") << QVariant(7);
        QTest::newRow("-1 for an unsigned") << QByteArray("bytes") << QVariant(-1) << QStringLiteral("cannot hold")
                                            << QVariant(9u);
        QTest::newRow("declared enum value") << QByteArray("mode") << QVariant(4) << QString() << QVariant(4);
        QTest::newRow("12345 for an enum") << QByteArray("mode") << QVariant(12345) << QStringLiteral("cannot hold")
                                           << QVariant(1);
        QTest::newRow("speed") << QByteArray("speed") << QVariant(2.5) << QString() << QVariant(2.5);
        QTest::newRow("speed the setter refuses") << QByteArray("speed") << QVariant(-1e308)
                                                  << QStringLiteral("A speed of -1e+308 m/s cannot be run.") << QVariant(1.5);
        QTest::newRow("NaN speed") << QByteArray("speed") << QVariant(std::nan("")) << QStringLiteral("cannot be run")
                                   << QVariant(1.5);
    }

    void refusedWritesLeaveTheValue()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        QFETCH(QVariant, after);
        RemoteTestClient client(_server->serverPort());
        const JivRemoteMessage reply = client.ask(JivRemoteMessage::Set, "/tarn/", name, {value});
        if (error.isEmpty()) {
            QCOMPARE(reply.kind, JivRemoteMessage::Reply);
        } else {
            QCOMPARE(reply.kind, JivRemoteMessage::Error);
            QVERIFY2(reply.text.contains(error), qPrintable(reply.text));
        }
        const JivRemoteMessage read = client.ask(JivRemoteMessage::Get, "/tarn/", name);
        QCOMPARE(read.kind, JivRemoteMessage::Reply);
        QCOMPARE(read.values.value(0).toString(), after.toString());
    }

    // A proxy's write that the setter refuses fails with the setter's reason.
    void aProxyHearsTheReason()
    {
        JivRemoteQObject<QObject> proxy(QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(_server->serverPort()));
        try {
            proxy.setProperty("speed", 0.0);
            QFAIL("the refused write did not fail");
        } catch (const JivException& e) {
            QCOMPARE(e.message(), QStringLiteral("A speed of 0 m/s cannot be run."));
        }
        QCOMPARE(proxy.property("speed").toDouble(), 1.5);
    }

private:
    QThread _thread;
    std::unique_ptr<RemoteWriteTarget> _target;
    std::unique_ptr<JivRemoteServer> _server;
};

QTEST_GUILESS_MAIN(TestJivRemoteWrites)
#include "tst_jivremotewrites.moc"
