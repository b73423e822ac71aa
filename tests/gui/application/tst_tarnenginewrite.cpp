// The client's one write path to the engine, TarnEngine::write: it says whether the engine
// took a value and, when not, why, for an object in this process (its setter's refusal, a
// value Qt cannot convert, an exception of the setter) and through a remote proxy (the
// Error reply with the setter's reason, a failed channel), and it never throws. A name
// the object does not declare is kept on it and counts as taken.
#include "gui/application/tarnengineinterface.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivrefusal.h"
#include "platform/remote/jivremoteqobject.h"
#include "platform/remote/jivremoteserver.h"

#include <QSizeF>
#include <QTest>
#include <QThread>
#include <memory>

class WriteTarget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double speed READ speed WRITE setSpeed)
    Q_PROPERTY(QSizeF size READ size WRITE setSize)
    Q_PROPERTY(int gone READ gone WRITE setGone)

public:
    double speed() const { return _speed; }
    void setSpeed(double speed)
    {
        if (speed > 0)
            _speed = speed;
        else
            JivRefusal::refuse("Test", QStringLiteral("A speed of %1 m/s cannot be run.").arg(speed));
    }
    QSizeF size() const { return _size; }
    void setSize(const QSizeF& size) { _size = size; }
    int gone() const { return 0; }
    // As the write of a remote proxy fails when its channel does.
    void setGone(int) { throw JivException(QStringLiteral("The connection has failed.")); }

private:
    double _speed = 1.5;
    QSizeF _size{1.0, 1.0};
};

class TestTarnEngineWrite : public QObject
{
    Q_OBJECT

private slots:
    void inThisProcess()
    {
        WriteTarget target;
        Jiv::LogCapture log;
        TarnEngine::Written written = TarnEngine::write(&target, "speed", 2.5);
        QVERIFY(written);
        QVERIFY(written.reason.isEmpty());
        QCOMPARE(target.speed(), 2.5);

        // Qt converts the value and calls the setter, which refuses it: not taken.
        written = TarnEngine::write(&target, "speed", 0.0);
        QVERIFY(!written);
        QCOMPARE(written.reason, QStringLiteral("A speed of 0 m/s cannot be run."));
        QCOMPARE(target.speed(), 2.5);

        written = TarnEngine::write(&target, "size", QStringLiteral("large"));
        QVERIFY(!written);
        QVERIFY2(written.reason.contains(QLatin1String("size")), qPrintable(written.reason));
        QCOMPARE(target.size(), QSizeF(1.0, 1.0));

        written = TarnEngine::write(&target, "gone", 3);
        QVERIFY(!written);
        QCOMPARE(written.reason, QStringLiteral("The connection has failed."));

        // The client's own dynamic property: kept, and taken.
        QVERIFY(TarnEngine::write(&target, "clientNote", QStringLiteral("kept")));
        QCOMPARE(target.property("clientNote").toString(), QStringLiteral("kept"));
    }

    void throughAProxy()
    {
        QThread thread;
        thread.start();
        auto target = std::make_unique<WriteTarget>();
        target->moveToThread(&thread);
        auto server = std::make_unique<JivRemoteServer>();
        server->serveObject("/tarn/", target.get());
        server->listen(QHostAddress(QHostAddress::LocalHost), 0);
        Jiv::LogCapture log;
        {
            JivRemoteQObject<QObject> proxy(QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(server->serverPort()));
            proxy.setMaxFailureCount(0);
            QVERIFY(TarnEngine::write(&proxy, "speed", 2.5));
            QCOMPARE(proxy.property("speed").toDouble(), 2.5);

            // The Error reply carries the setter's reason.
            TarnEngine::Written written = TarnEngine::write(&proxy, "speed", -1.0);
            QVERIFY(!written);
            QCOMPARE(written.reason, QStringLiteral("A speed of -1 m/s cannot be run."));
            QCOMPARE(proxy.property("speed").toDouble(), 2.5);

            // Undeclared names stay the proxy's own.
            QVERIFY(TarnEngine::write(&proxy, "clientNote", 1));

            // The server goes: the write fails with the channel's reason, nothing thrown.
            server.reset();
            written = TarnEngine::write(&proxy, "speed", 3.0);
            QVERIFY(!written);
            QVERIFY2(written.reason.contains(QLatin1String("connection")), qPrintable(written.reason));
        }
        thread.quit();
        thread.wait();
    }
};

QTEST_GUILESS_MAIN(TestTarnEngineWrite)
#include "tst_tarnenginewrite.moc"
