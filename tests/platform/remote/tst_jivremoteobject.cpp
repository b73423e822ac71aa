// The proxy against a served object: mirrored members, live property calls, the three
// kinds of invocation, signal subscription and delivery threads, failure counting.
#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivvariant.h"
#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/remote/jivremotechannel.h"
#include "platform/remote/jivremoteqobject.h"
#include "platform/remote/jivremoteserver.h"
#include "tests/platform/remote/remotetesttarget.h"

#include <QMetaProperty>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <memory>

namespace {

// Receives remote signals and notes the thread each arrived in.
class Receiver : public QObject
{
    Q_OBJECT

public:
    // Guards the lists below, because a directly connected slot runs in whatever thread emits the
    // signal.
    QMutex mutex;
    QList<int> values;
    QList<QThread*> threads;
    QList<QVariantList> states;

    // Hands out a copy made under the lock, so that a polling QTRY_COMPARE never walks a list
    // while a slot appends to it.
    QList<int> receivedValues()
    {
        QMutexLocker lock(&mutex);
        return values;
    }

public slots:
    // Both slots append to threads, so an index there matches one in values or states only while
    // the receiver is connected to just one of the two signals, as it is in these tests.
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

// Notes every signal it receives, of either kind, in one sequence.
class Sequence : public QObject
{
    Q_OBJECT

public:
    // Polled from the test's thread while the slots may run in a worker, hence the lock even for a
    // size.
    qsizetype size()
    {
        QMutexLocker lock(&_mutex);
        return _entries.size();
    }
    QStringList entries()
    {
        QMutexLocker lock(&_mutex);
        return _entries;
    }
    // A set is enough here: comparing it with a set of one thread proves that not a single
    // delivery came from elsewhere.
    QSet<QThread*> threads()
    {
        QMutexLocker lock(&_mutex);
        return _threads;
    }

public slots:
    // Observation 3 becomes "o3" and the states {3} become "s3", so the interleaving of two
    // different signals can be compared as one list of strings.
    void addObservation(JivVariant observation) { note(QStringLiteral("o%1").arg(observation.value<int>())); }
    void takeStates(QVariantList states) { note(QStringLiteral("s%1").arg(states.value(0).toInt())); }

private:
    // Entry and thread are recorded under one lock, so a reader that sees the last entry also
    // finds the thread it came from.
    void note(const QString& entry)
    {
        QMutexLocker lock(&_mutex);
        _entries.append(entry);
        _threads.insert(QThread::currentThread());
    }

    QMutex _mutex;
    QStringList _entries;
    QSet<QThread*> _threads;
};

// Reads the proxy's "count" whenever a state signal arrives.
class Reader : public QObject
{
    Q_OBJECT

public:
    // The proxy is borrowed, not owned, and must outlive the deliveries to this reader.
    explicit Reader(QObject* proxy) : _proxy(proxy) {}
    QList<std::pair<int, int>> pairs;   // (signalled, read)

public slots:
    // Makes a remote read from inside a delivery. A pair such as (10, 12) means that the server
    // had already moved on; (12, 10) would be a read older than its signal.
    void takeStates(QVariantList states) { pairs.append({states.value(0).toInt(), _proxy->property("count").toInt()}); }

private:
    QObject* _proxy;
};

// Deletes its proxy at the first signal.
class Killer : public QObject
{
    Q_OBJECT

public:
    explicit Killer(JivRemoteQObject<QObject>* proxy) : proxy(proxy) {}
    // Covers a test that ends before the slot ran. After the slot's own delete the QPointer is
    // null, and deleting null does nothing.
    ~Killer() override { delete proxy; }
    // Turns null by itself when the proxy is destroyed, which is what the test polls for.
    QPointer<JivRemoteQObject<QObject>> proxy;
    QList<int> values;

public slots:
    // The value is noted before the delete, so the list tells how many deliveries ran: {0} means
    // that nothing followed the one that destroyed its sender.
    void addObservation(JivVariant observation)
    {
        values.append(observation.value<int>());
        delete proxy;
    }
};

// An ordinary local sender, to show that a string-based connection may end in a slot that exists
// only in the mirrored meta-object.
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

// Qt Test calls init() and cleanup() around every test function and every data row, so each starts
// with a fresh target and server on the loopback interface and no property, id or connection
// carries over.
class TestJivRemoteObject : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        _host = std::make_unique<RemoteTestHost>();
        _server = std::make_unique<JivRemoteServer>();
        // The object is registered before the server listens, so no client can connect and find
        // the path unserved.
        _server->serveObject("/tarn/", &_host->target);
        // Port 0 lets the system choose a free port, which is why the address can be put together
        // only afterwards.
        _server->listen(QHostAddress(QHostAddress::LocalHost), 0);
        _address = QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(_server->serverPort());
    }
    void cleanup()
    {
        // The server was given a pointer to the target inside the host, so it has to go first.
        _server.reset();
        _host.reset();
    }

    // The template argument is plain QObject, so nothing checked here comes from the proxy's
    // compile-time type; it is all looked up by name in the meta-object the proxy presents.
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
        // Lookups need the normalized signature, without spaces or parameter names.
        const QMetaMethod join = meta->method(meta->indexOfMethod("join(QString,int)"));
        QCOMPARE(join.methodType(), QMetaMethod::Slot);
        QCOMPARE(join.typeName(), "QString");
        QCOMPARE(join.parameterNames(), (QList<QByteArray>{"text", "times"}));
        QCOMPARE(meta->method(meta->indexOfSignal("observation(JivVariant)")).methodType(), QMetaMethod::Signal);
        // QObject's own members stay the proxy's.
        proxy.setObjectName(QStringLiteral("local"));
        QCOMPARE(proxy.objectName(), QStringLiteral("local"));
    }

    // Each row is written through the proxy and must come back with the same meta type: an
    // integer, text beyond ASCII, a time with milliseconds, and a variant inside a variant.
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
        // A JivVariant is compared through its content, so the check does not depend on how
        // QVariant compares a custom type.
        if (written.metaType() == QMetaType::fromType<JivVariant>())
            QCOMPARE(read.value<JivVariant>().value<double>(), 2.5);
        else
            QCOMPARE(read, written);
        // QDateTime equality compares instants, so a time that came back as local time would still
        // pass the comparison above; the time spec needs its own check.
        if (written.metaType() == QMetaType::fromType<QDateTime>())
            QCOMPARE(read.toDateTime().timeSpec(), Qt::UTC);
        // The served object really holds it.
        QCOMPARE(_host->target.property(name.constData()).metaType(), written.metaType());
    }

    // The served "reads" goes up by one with every read. Two reads in a row giving n and n + 1
    // show that each goes to the object and that none is answered from a stored copy.
    void readsAreLiveAndUndeclaredNamesStayLocal()
    {
        JivRemoteQObject<QObject> proxy(_address);
        const qint64 first = proxy.property("reads").toLongLong();
        QCOMPARE(proxy.property("reads").toLongLong(), first + 1);
        // QObject::setProperty() returns false when it stores a dynamic property, so false is the
        // expected result here: the value stays on the proxy, and the next two lines find it there
        // and not on the target.
        QVERIFY(!proxy.setProperty("marlaClassifierName", QStringLiteral("local only")));
        QCOMPARE(proxy.property("marlaClassifierName").toString(), QStringLiteral("local only"));
        QVERIFY(!_host->target.property("marlaClassifierName").isValid());
    }

    void slotsAreCalledInTheObjectsThread()
    {
        JivRemoteQObject<QObject> proxy(_address);
        int id = 0;
        // A return value needs a call that waits; a queued invocation has nobody to hand it to.
        QVERIFY(QMetaObject::invokeMethod(&proxy, "generateUniqueId", Qt::DirectConnection, Q_RETURN_ARG(int, id)));
        // 101 is the first id a fresh target gives out; the in-process object further down starts
        // with the same one.
        QCOMPARE(id, 101);
        QString joined;
        // With no connection type named, Qt picks a direct call, because the proxy lives in the
        // calling thread.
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
        // One change comes from the direct call and one from the trigger.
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
        // The signals must come from the target's own thread. The blocking call returns once all
        // six are emitted; it would deadlock if the target lived in this thread.
        QMetaObject::invokeMethod(&_host->target, [this] {
            for (int i = 0; i < 5; ++i)
                emit _host->target.observation(JivVariant(i));
            emit _host->target.digitalOutputStates({1, 0});
        }, Qt::BlockingQueuedConnection);
        QTRY_COMPARE(direct.receivedValues().size(), 5);
        QCOMPARE(direct.receivedValues(), (QList<int>{0, 1, 2, 3, 4}));
        // A direct slot runs in the emitting thread, so this shows that the proxy itself emits in
        // the thread it lives in.
        QCOMPARE(direct.threads.first(), QThread::currentThread());
        QTRY_COMPARE(queued.states.size(), 1);
        QCOMPARE(queued.states.first(), (QVariantList{1, 0}));
        QCOMPARE(queued.threads.first(), QThread::currentThread());

        QObject::disconnect(&proxy, SIGNAL(observation(JivVariant)), &direct, SLOT(addObservation(JivVariant)));
        // Ending a subscription may take a moment but has to happen within 2.5 s, and it must
        // leave the other signal's subscription alone.
        QTRY_COMPARE_WITH_TIMEOUT(proxy.subscribedSignals(), QList<QByteArray>{"digitalOutputStates(QVariantList)"}, 2500);
    }

    void signalsArriveInTheProxysThreadInOrder_data()
    {
        QTest::addColumn<bool>("inWorker");
        QTest::newRow("proxy in this thread") << false;
        QTest::newRow("proxy moved to a worker") << true;
    }
    void signalsArriveInTheProxysThreadInOrder()
    {
        QFETCH(bool, inWorker);
        // Allocated on the heap because in the worker row it has to be deleted in another thread
        // than this one.
        auto* proxy = new JivRemoteQObject<QObject>(_address);
        Sequence sequence;
        QThread worker;
        if (inWorker) {
            // An object can be pushed to another thread only from the one it lives in, so both
            // moves are made here, before anything is connected.
            worker.start();
            proxy->moveToThread(&worker);
            // The receiver moves along with the proxy. Left behind, its default connection would
            // turn into a queued one while the direct one would not, and the common order would be
            // lost.
            sequence.moveToThread(&worker);
        }
        QThread* const proxyThread = inWorker ? &worker : QThread::currentThread();
        // Two signals, one receiver connected directly and one by default: both run in
        // the proxy's thread, so their interleaving is kept.
        QVERIFY(QObject::connect(proxy, SIGNAL(observation(JivVariant)), &sequence, SLOT(addObservation(JivVariant)),
                                 Qt::DirectConnection));
        QVERIFY(QObject::connect(proxy, SIGNAL(digitalOutputStates(QVariantList)), &sequence, SLOT(takeStates(QVariantList))));
        QTRY_COMPARE(proxy->subscribedSignals().size(), 2);
        QTest::qWait(100);
        QMetaObject::invokeMethod(&_host->target, [this] {
            for (int i = 0; i < 200; ++i) {
                emit _host->target.observation(JivVariant(i));
                if (i % 3 == 0)
                    emit _host->target.digitalOutputStates({i});
            }
        }, Qt::BlockingQueuedConnection);
        // The list begins o0, s0, o1, o2, o3, s3. With 200 observations and a state signal for
        // each multiple of three from 0 to 198, it has 200 + 67 = 267 entries.
        QStringList expected;
        for (int i = 0; i < 200; ++i) {
            expected << QStringLiteral("o%1").arg(i);
            if (i % 3 == 0)
                expected << QStringLiteral("s%1").arg(i);
        }
        QTRY_COMPARE(sequence.size(), expected.size());
        QCOMPARE(sequence.entries(), expected);
        QCOMPARE(sequence.threads(), QSet<QThread*>{proxyThread});

        if (inWorker) {
            // A QObject has to be deleted in its own thread. This comes before quit(), since a
            // stopped loop would never run the call and this thread would wait for ever.
            QMetaObject::invokeMethod(proxy, [proxy] { delete proxy; }, Qt::BlockingQueuedConnection);
            worker.quit();
            // Destroying a QThread that still runs aborts the program, and the sequence, which
            // lives in that thread, is destroyed from here as well.
            worker.wait();
        } else {
            delete proxy;
        }
    }

    void repliesNeverOvertakeEarlierSignals()
    {
        JivRemoteQObject<QObject> proxy(_address);
        Receiver direct;
        QVERIFY(QObject::connect(&proxy, SIGNAL(observation(JivVariant)), &direct, SLOT(addObservation(JivVariant)),
                                 Qt::DirectConnection));
        QTRY_COMPARE(proxy.subscribedSignals().size(), 1);
        QTest::qWait(100);
        for (int i = 1; i <= 20; ++i) {
            // The server emits before it answers: when the call returns, the signal waits
            // in this thread's queue, ahead of anything the caller posts next; while the
            // call waited, nothing was delivered here.
            int answer = 0;
            QVERIFY(QMetaObject::invokeMethod(&proxy, "announce", Qt::DirectConnection, Q_RETURN_ARG(int, answer), Q_ARG(int, i)));
            QCOMPARE(answer, i);
            // In round 3 just two values have been handled: the third signal is queued but must
            // not have been delivered during the call.
            QCOMPARE(direct.receivedValues().size(), i - 1);
            bool postedAfter = false;
            // Posted behind the waiting signal, so when it runs the i-th value must be there
            // already. Capturing locals by reference works because the next line runs it within
            // the same round.
            QMetaObject::invokeMethod(&direct, [&] { postedAfter = direct.receivedValues().size() == i; }, Qt::QueuedConnection);
            // Delivers what is queued now and waits for nothing more, so a signal that came later
            // than its reply would make the check fail.
            QCoreApplication::sendPostedEvents();
            QVERIFY(postedAfter);
        }

        // A receiver reading a property on a signal reads it as it is then: at least as
        // new as the signal.
        Reader reader(&proxy);
        QVERIFY(QObject::connect(&proxy, SIGNAL(digitalOutputStates(QVariantList)), &reader, SLOT(takeStates(QVariantList))));
        QTRY_COMPARE(proxy.subscribedSignals().size(), 2);
        QTest::qWait(100);
        QMetaObject::invokeMethod(&_host->target, [this] {
            for (int i = 10; i < 60; ++i) {
                // The count is set before the signal goes out and only climbs, from 10 to 59, so a
                // read made on the signal can give the same number or a higher one.
                _host->target.setCount(i);
                emit _host->target.digitalOutputStates({i});
            }
        }, Qt::BlockingQueuedConnection);
        QTRY_COMPARE(reader.pairs.size(), 50);
        for (const auto& [signalled, read] : std::as_const(reader.pairs))
            QVERIFY2(read >= signalled, qPrintable(QStringLiteral("%1 read after %2").arg(read).arg(signalled)));
    }

    void signalsStopWithTheProxy()
    {
        // Signals queued when the proxy goes are dropped.
        auto* proxy = new JivRemoteQObject<QObject>(_address);
        Receiver receiver;
        QVERIFY(QObject::connect(proxy, SIGNAL(observation(JivVariant)), &receiver, SLOT(addObservation(JivVariant)),
                                 Qt::DirectConnection));
        QTRY_COMPARE(proxy->subscribedSignals().size(), 1);
        QTest::qWait(100);
        // Returns once values 0 to 49 are emitted, so both halves of the test know that the whole
        // burst is under way.
        const auto emitFifty = [this] {
            QMetaObject::invokeMethod(&_host->target, [this] {
                for (int i = 0; i < 50; ++i)
                    emit _host->target.observation(JivVariant(i));
            }, Qt::BlockingQueuedConnection);
        };
        emitFifty();
        // QTest::qWait() would not do here: it runs the event loop and would deliver the signals
        // that are meant to stay queued.
        QThread::msleep(200);   // they reach the proxy's queue; this thread runs none
        delete proxy;
        // Gives any delivery that outlived the proxy its chance to run, so that the empty list
        // means something.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(receiver.receivedValues(), QList<int>{});

        // A receiver that deletes the proxy while it handles a signal: the ones behind it
        // are dropped and nothing touches the deleted proxy.
        Killer killer(new JivRemoteQObject<QObject>(_address));
        QVERIFY(QObject::connect(killer.proxy, SIGNAL(observation(JivVariant)), &killer, SLOT(addObservation(JivVariant)),
                                 Qt::DirectConnection));
        QTRY_COMPARE(killer.proxy->subscribedSignals().size(), 1);
        QTest::qWait(100);
        emitFifty();
        QTRY_VERIFY(!killer.proxy);
        // Turns the loop once more after the delete, so that a leftover from the 49 signals behind
        // the first would show up in the values.
        QTest::qWait(100);
        QCOMPARE(killer.values, QList<int>{0});
    }

    void classAddressesCreateTheObjectInProcess()
    {
        // The address names a registered class instead of a host and port, so the served target
        // plays no part: this object has its own count and its own first id.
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
        // The port has to be asked for while the server still exists.
        const QString closed = QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(_server->serverPort());
        _server.reset();
        // The braces make a temporary. Written with parentheses as a statement, this would declare
        // a variable named closed and never try the address.
        QVERIFY_THROWS_EXCEPTION(JivException, JivRemoteQObject<QObject>{closed});
        QVERIFY_THROWS_EXCEPTION(JivException, JivRemoteQObject<QObject>{QStringLiteral("tcp://127.0.0.1:0/tarn/")});
        QVERIFY_THROWS_EXCEPTION(JivException, JivRemoteQObject<QObject>{QStringLiteral("class://NoSuchEngine")});
    }

    void silentPeerFailsWithinTheConnectionTimeOut()
    {
        // Accepts (the kernel completes the connection) and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // Has to exist before the attempt, since the warning is written while the constructor
        // runs.
        Jiv::LogCapture log;
        QVERIFY_THROWS_EXCEPTION(
            JivException, JivRemoteQObject<QObject>{QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(silent.serverPort())});
        // Exactly one warning is expected; its text is built from the channel's own constant and
        // so follows a change of the limit.
        QCOMPARE(log.count("Jiv", QtWarningMsg,
                           QStringLiteral("within %1 ms").arg(JivRemoteChannel::connectTimeoutMilliseconds)),
                 1);
    }

    void lostServerRaisesTheFailureCount()
    {
        JivRemoteQObject<QObject> proxy(_address);
        // With no failure allowed, the first loss is final: the read below throws, where the next
        // test, which keeps the default, connects again.
        proxy.setMaxFailureCount(0);
        QCOMPARE(proxy.failureCount(), 0);
        _server.reset();
        // The loss is noticed some time after the server went, so the count is polled.
        QTRY_VERIFY(proxy.failureCount() > 0);
        QVERIFY_THROWS_EXCEPTION(JivException, proxy.property("count"));
    }

    void channelComesBackWhileFailuresAreAllowed()
    {
        JivRemoteQObject<QObject> proxy(_address);
        Receiver receiver;
        QVERIFY(QObject::connect(&proxy, SIGNAL(observation(JivVariant)), &receiver, SLOT(addObservation(JivVariant)),
                                 Qt::DirectConnection));
        // The proxy keeps the address it was built with, so the new server has to come back on the
        // same port.
        const quint16 port = _server->serverPort();
        _server.reset();
        QTRY_COMPARE(proxy.failureCount(), 1);

        // The server is back on its port: the next call connects again and the
        // subscription is renewed.
        _server = std::make_unique<JivRemoteServer>();
        _server->serveObject("/tarn/", &_host->target);
        _server->listen(QHostAddress(QHostAddress::LocalHost), port);
        // This call does the reconnecting. It yields 7, the target's initial count, because the
        // target outlived its first server.
        QCOMPARE(proxy.property("count").toInt(), 7);
        // Connecting again neither adds a failure nor clears the one already counted.
        QCOMPARE(proxy.failureCount(), 1);
        // The renewed subscription needs time to reach the server; a signal emitted earlier would
        // go to nobody.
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
        // The refused write has left the connection in working order.
        QCOMPARE(proxy.property("count").toInt(), 7);
    }

private:
    // Declared before the server and therefore destroyed after it, the same order cleanup() keeps.
    std::unique_ptr<RemoteTestHost> _host;
    std::unique_ptr<JivRemoteServer> _server;
    QString _address;
};

// Runs without a display but with a QCoreApplication, whose event loop the queued deliveries
// depend on.
QTEST_GUILESS_MAIN(TestJivRemoteObject)
#include "tst_jivremoteobject.moc"
