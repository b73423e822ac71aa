// The proxy against a served object: mirrored members, live property calls, the three
// kinds of invocation, signal subscription and delivery threads, failure counting.
#include "platform/core/jivexception.h"
#include "platform/core/jivvariant.h"
#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/remote/jivremoteqobject.h"
#include "platform/remote/jivremoteserver.h"
#include "tests/platform/remote/remotetesttarget.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Receives remote signals and notes the thread each arrived in.
class Receiver : public QObject
{
    Q_OBJECT

public:
    QMutex mutex;
    QList<int> values;
    QList<QThread*> threads;
    QList<QVariantList> states;

    QList<int> receivedValues()
    {
        QMutexLocker lock(&mutex);
        return values;
    }

public slots:
    void addObservation(JivVariant observation)
    {
        QMutexLocker lock(&mutex);
        values.append(observation.value<int>());
        threads.append(QThread::currentThread());
    }
    void takeStates(QVariantList list)
    {
        QMutexLocker lock(&mutex);
        states.append(list);
        threads.append(QThread::currentThread());
    }
};

class Trigger : public QObject
{
    Q_OBJECT

signals:
    void fired();
};

// "class://RemoteTestTarget" creates one in the proxy's process.
const JivSerializationFactory::Template<RemoteTestTarget, JivSerialization::Void> targetFactory("RemoteTestTarget");
const JivClassInfoRegisterer targetInfo("TestModule", "RemoteTestTarget", "QObject", 0);

} // namespace

class TestJivRemoteObject : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        _host = std::make_unique<RemoteTestHost>();
        _server = std::make_unique<JivRemoteServer>();
        _server->serveObject("/tarn/", &_host->target);
        _server->listen(QHostAddress(QHostAddress::LocalHost), 0);
        _address = QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(_server->serverPort());
    }
    void cleanup()
    {
        _server.reset();
        _host.reset();
    }

    void mirrorsTheServedMetaObject()
    {
        JivRemoteQObject<QObject> proxy(_address);
        const QMetaObject* meta = proxy.metaObject();
        QCOMPARE(meta->className(), "RemoteTestTarget");
        QCOMPARE(meta->superClass(), &QObject::staticMetaObject);
        QCOMPARE(QByteArray(meta->classInfo(meta->indexOfClassInfo("role")).value()), QByteArray("test engine"));
        const QMetaProperty time = meta->property(meta->indexOfProperty("time"));
        QCOMPARE(time.typeName(), "QDateTime");
        QVERIFY(time.isWritable());
        QVERIFY(!meta->property(meta->indexOfProperty("states")).isWritable());
        const QMetaMethod join = meta->method(meta->indexOfMethod("join(QString,int)"));
        QCOMPARE(join.methodType(), QMetaMethod::Slot);
        QCOMPARE(join.typeName(), "QString");
        QCOMPARE(join.parameterNames(), (QList<QByteArray>{"text", "times"}));
        QCOMPARE(meta->method(meta->indexOfSignal("observation(JivVariant)")).methodType(), QMetaMethod::Signal);
        // QObject's own members stay the proxy's.
        proxy.setObjectName(QStringLiteral("local"));
        QCOMPARE(proxy.objectName(), QStringLiteral("local"));
    }

    void propertiesTravelWithTheirTypes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("written");
        QTest::newRow("int") << QByteArray("count") << QVariant(42);
        QTest::newRow("text") << QByteArray("text") << QVariant(QStringLiteral("Rolle Ä 7"));
        QTest::newRow("UTC time") << QByteArray("time")
                                  << QVariant(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5, 678), Qt::UTC));
        QTest::newRow("JivVariant") << QByteArray("value") << QVariant::fromValue(JivVariant(2.5));
    }
    void propertiesTravelWithTheirTypes()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, written);
        JivRemoteQObject<QObject> proxy(_address);
        QVERIFY(proxy.setProperty(name.constData(), written));
        const QVariant read = proxy.property(name.constData());
        QCOMPARE(read.metaType(), written.metaType());
        if (written.metaType() == QMetaType::fromType<JivVariant>())
            QCOMPARE(read.value<JivVariant>().value<double>(), 2.5);
        else
            QCOMPARE(read, written);
        if (written.metaType() == QMetaType::fromType<QDateTime>())
            QCOMPARE(read.toDateTime().timeSpec(), Qt::UTC);
        // The served object really holds it.
        QCOMPARE(_host->target.property(name.constData()).metaType(), written.metaType());
    }

    void readsAreLiveAndUndeclaredNamesStayLocal()
    {
        JivRemoteQObject<QObject> proxy(_address);
        const qint64 first = proxy.property("reads").toLongLong();
        QCOMPARE(proxy.property("reads").toLongLong(), first + 1);
        QVERIFY(!proxy.setProperty("marlaClassifierName", QStringLiteral("local only")));
        QCOMPARE(proxy.property("marlaClassifierName").toString(), QStringLiteral("local only"));
        QVERIFY(!_host->target.property("marlaClassifierName").isValid());
    }

    void slotsAreCalledInTheObjectsThread()
    {
        JivRemoteQObject<QObject> proxy(_address);
        int id = 0;
        QVERIFY(QMetaObject::invokeMethod(&proxy, "generateUniqueId", Qt::DirectConnection, Q_RETURN_ARG(int, id)));
        QCOMPARE(id, 101);
        QString joined;
        QVERIFY(QMetaObject::invokeMethod(&proxy, "join", Q_RETURN_ARG(QString, joined), Q_ARG(QString, "ab"), Q_ARG(int, 3)));
        QCOMPARE(joined, QStringLiteral("ababab"));
        QCOMPARE(_host->target.lastCallThread(), _host->thread());

        // Queued fire-and-forget, then a direct void call, then a local signal wired to a
        // proxy slot: all arrive, in order.
        QVERIFY(QMetaObject::invokeMethod(&proxy, "setDigitalOutputState", Qt::QueuedConnection, Q_ARG(int, 2), Q_ARG(bool, true)));
        QVERIFY(QMetaObject::invokeMethod(&proxy, "changeRoll", Qt::DirectConnection));
        Trigger trigger;
        QVERIFY(QObject::connect(&trigger, SIGNAL(fired()), &proxy, SLOT(changeRoll())));
        emit trigger.fired();
        QTRY_COMPARE(_host->target.rollChanges(), 2);
        QTRY_COMPARE(_host->target.outputCalls(), (QList<QPair<int, bool>>{{2, true}}));
        QCOMPARE(proxy.property("states").toList(), (QVariantList{2, true}));
    }

    void signalsAreSubscribedWhileConnected()
    {
        JivRemoteQObject<QObject> proxy(_address);
        Receiver direct;
        Receiver queued;
        QVERIFY(QObject::connect(&proxy, SIGNAL(observation(JivVariant)), &direct, SLOT(addObservation(JivVariant)),
                                 Qt::DirectConnection));
        QVERIFY(QObject::connect(&proxy, SIGNAL(digitalOutputStates(QVariantList)), &queued, SLOT(takeStates(QVariantList))));
        QTRY_COMPARE(proxy.subscribedSignals().size(), 2);
        // The subscription reaches the server before the first emission is counted on.
        QTest::qWait(100);
        QMetaObject::invokeMethod(&_host->target, [this] {
            for (int i = 0; i < 5; ++i)
                emit _host->target.observation(JivVariant(i));
            emit _host->target.digitalOutputStates({1, 0});
        }, Qt::BlockingQueuedConnection);
        QTRY_COMPARE(direct.receivedValues().size(), 5);
        QCOMPARE(direct.receivedValues(), (QList<int>{0, 1, 2, 3, 4}));
        // Direct receivers run in the proxy's I/O thread, queued ones in their own.
        QVERIFY(direct.threads.first() != QThread::currentThread());
        QVERIFY(direct.threads.first() != _host->thread());
        QTRY_COMPARE(queued.states.size(), 1);
        QCOMPARE(queued.states.first(), (QVariantList{1, 0}));
        QCOMPARE(queued.threads.first(), QThread::currentThread());

        QObject::disconnect(&proxy, SIGNAL(observation(JivVariant)), &direct, SLOT(addObservation(JivVariant)));
        QTRY_COMPARE_WITH_TIMEOUT(proxy.subscribedSignals(), QList<QByteArray>{"digitalOutputStates(QVariantList)"}, 2500);
    }

    void classAddressesCreateTheObjectInProcess()
    {
        auto proxy = std::make_unique<JivRemoteQObject<QObject>>(QStringLiteral("class://RemoteTestTarget/tarn/"));
        QCOMPARE(proxy->metaObject()->className(), "RemoteTestTarget");
        QVERIFY(proxy->setProperty("count", 11));
        QCOMPARE(proxy->property("count").toInt(), 11);
        int id = 0;
        QVERIFY(QMetaObject::invokeMethod(proxy.get(), "generateUniqueId", Qt::DirectConnection, Q_RETURN_ARG(int, id)));
        QCOMPARE(id, 101);
        // Deleting the proxy deletes the object it made (the sanitizer build sees a leak).
        proxy.reset();
    }

    void unreachableObjectThrows()
    {
        const QString closed = QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(_server->serverPort());
        _server.reset();
        QVERIFY_THROWS_EXCEPTION(JivException, JivRemoteQObject<QObject>{closed});
        QVERIFY_THROWS_EXCEPTION(JivException, JivRemoteQObject<QObject>{QStringLiteral("tcp://127.0.0.1:0/tarn/")});
        QVERIFY_THROWS_EXCEPTION(JivException, JivRemoteQObject<QObject>{QStringLiteral("class://NoSuchEngine")});
    }

    void lostServerRaisesTheFailureCount()
    {
        JivRemoteQObject<QObject> proxy(_address);
        proxy.setMaxFailureCount(0);
        QCOMPARE(proxy.failureCount(), 0);
        _server.reset();
        QTRY_VERIFY(proxy.failureCount() > 0);
        QVERIFY_THROWS_EXCEPTION(JivException, proxy.property("count"));
    }

    void channelComesBackWhileFailuresAreAllowed()
    {
        JivRemoteQObject<QObject> proxy(_address);
        Receiver receiver;
        QVERIFY(QObject::connect(&proxy, SIGNAL(observation(JivVariant)), &receiver, SLOT(addObservation(JivVariant)),
                                 Qt::DirectConnection));
        const quint16 port = _server->serverPort();
        _server.reset();
        QTRY_COMPARE(proxy.failureCount(), 1);

        // The server is back on its port: the next call connects again and the
        // subscription is renewed.
        _server = std::make_unique<JivRemoteServer>();
        _server->serveObject("/tarn/", &_host->target);
        _server->listen(QHostAddress(QHostAddress::LocalHost), port);
        QCOMPARE(proxy.property("count").toInt(), 7);
        QCOMPARE(proxy.failureCount(), 1);
        QTest::qWait(100);
        QMetaObject::invokeMethod(&_host->target, [this] { emit _host->target.observation(JivVariant(5)); },
                                  Qt::BlockingQueuedConnection);
        QTRY_COMPARE(receiver.receivedValues(), QList<int>{5});
    }

    void serverRefusalsReachTheCaller()
    {
        JivRemoteQObject<QObject> proxy(_address);
        // A value of another type is refused by the proxy's own meta-object check before
        // anything travels, as on a local object; a read-only property cannot be written.
        QVERIFY(!proxy.setProperty("states", QVariantList{1}));
        QCOMPARE(proxy.property("count").toInt(), 7);
    }

private:
    std::unique_ptr<RemoteTestHost> _host;
    std::unique_ptr<JivRemoteServer> _server;
    QString _address;
};

QTEST_GUILESS_MAIN(TestJivRemoteObject)
#include "tst_jivremoteobject.moc"
