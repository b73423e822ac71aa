// The server's defences: checked values and names, hidden properties, connections closed
// one at a time for garbage, slowness or stalling, clients held back while their answers
// wait, the served folder's path checks and limits, and a log that peers cannot flood or
// forge.
#include "platform/core/jivexception.h"
#include "platform/core/jivvariant.h"
#include "platform/remote/jivremoteqobject.h"
#include "platform/remote/jivremoteserver.h"
#include "tests/platform/remote/remotetestclient.h"
#include "tests/platform/remote/remotetesttarget.h"
#include "tests/support/testclock.h"

#include "platform/core/jivlog.h"
#include "platform/core/jivlogthrottle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

class Counter : public QObject
{
    Q_OBJECT

public:
    // Atomic, so that it can be polled without a lock whichever thread the direct slot runs in.
    std::atomic<int> count{0};

public slots:
    void addObservation(JivVariant) { count.fetch_add(1); }
};

// The ways a peer can behave in peersThatStallAreClosedListenersStay(). The data rows carry them
// as int, a type that QFETCH handles without registration.
enum PeerBehaviour { SendsNothing, HalfAFrame, Drips, OneRequest, NeverReads, Listens, AsksNowAndThen };

// Creates the parent folders first, as QFile does not. The file is flushed and closed when it goes
// out of scope, so the server finds the full content as soon as this returns. A failing QVERIFY
// marks the test as failed but leaves only this helper.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Most tests speak to the server through RemoteTestClient, which can send what a proxy would not,
// and use a real proxy where a well-behaved client has to be shown unharmed. init() starts a
// server with the default time-outs; tests that need others call startServer() again, which
// replaces it.
class TestJivRemoteServer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The folder belongs to the test object and lasts through all tests, so files written by
        // one row are still there in the next, unlike the host and the server.
        QVERIFY(_dir.isValid());
        _host = std::make_unique<RemoteTestHost>();
        startServer(JivRemoteServer::defaultFrameTimeoutMilliseconds, JivRemoteServer::defaultIdleTimeoutMilliseconds);
    }
    void cleanup()
    {
        // The server goes before the host, whose target it points to.
        _server.reset();
        _host.reset();
    }

    // Each row is a well-formed request that must be refused for what it names or carries: an
    // undeclared name, a forbidden direction, a value of the wrong type or the wrong number of
    // values.
    void refusesWhatIsNotDeclared_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("unknown property") << int(JivRemoteMessage::Get) << QByteArray("nothing") << QVariantList{};
        QTest::newRow("QObject's own property") << int(JivRemoteMessage::Get) << QByteArray("objectName") << QVariantList{};
        QTest::newRow("read-only property") << int(JivRemoteMessage::Set) << QByteArray("states") << QVariantList{1};
        // The text looks like a number but is not parsed as one; only a real integer passes, as
        // the next test shows.
        QTest::newRow("text for an int") << int(JivRemoteMessage::Set) << QByteArray("count") << QVariantList{"12"};
        QTest::newRow("int for a time") << int(JivRemoteMessage::Set) << QByteArray("time") << QVariantList{5};
        QTest::newRow("no value") << int(JivRemoteMessage::Set) << QByteArray("count") << QVariantList{};
        QTest::newRow("signal as a method") << int(JivRemoteMessage::Invoke) << QByteArray("observation(JivVariant)")
                                            << QVariantList{QVariant::fromValue(JivVariant(1))};
        // deleteLater() is a genuine slot of every QObject. Were inherited methods callable, a
        // client could destroy the served object.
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

    // The filter that startServer() installs swaps the value on its way out. The property stays
    // declared and readable, unlike a hidden one, which disappears from the description too.
    void readFilterHidesSecrets()
    {
        JivRemoteQObject<QObject> proxy(QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(_server->serverPort()));
        QCOMPARE(proxy.property("secret").toString(), QStringLiteral("masked"));
    }

    // The host's write check refuses before the setter runs, in the object's thread, and
    // the client hears its reason; other values and properties are written as before.
    void writeCheckRefusesWithItsReason()
    {
        // A server of its own for the same target, because the one from init() has no write check.
        JivRemoteServer server;
        server.serveObject("/tarn/", &_host->target);
        // Written by the check in the object's thread and read here, hence atomic.
        std::atomic<QThread*> checkedIn{nullptr};
        server.setWriteCheck("/tarn/", [&checkedIn](const QByteArray& name, const QVariant& value) {
            checkedIn.store(QThread::currentThread());
            return name == "text" && value.toString().startsWith(QLatin1String("psql:"))
                       ? QStringLiteral("That store cannot be used here.")
                       : QString();
        });
        server.listen(QHostAddress(QHostAddress::LocalHost), 0);
        RemoteTestClient client(server.serverPort());
        QCOMPARE(client.ask(JivRemoteMessage::Set, "/tarn/", "text", {QStringLiteral("file:///a/")}).kind,
                 JivRemoteMessage::Reply);
        QCOMPARE(checkedIn.load(), _host->thread());
        const JivRemoteMessage refused = client.ask(JivRemoteMessage::Set, "/tarn/", "text", {QStringLiteral("psql://x/y")});
        QCOMPARE(refused.kind, JivRemoteMessage::Error);
        QCOMPARE(refused.text, QStringLiteral("That store cannot be used here."));
        // Still the earlier value: the refused one never reached the setter.
        QCOMPARE(client.ask(JivRemoteMessage::Get, "/tarn/", "text").values, QVariantList{QStringLiteral("file:///a/")});
        QCOMPARE(client.ask(JivRemoteMessage::Set, "/tarn/", "count", {3}).kind, JivRemoteMessage::Reply);
        QCOMPARE(client.ask(JivRemoteMessage::Get, "/tarn/", "count").values, QVariantList{3});
    }

    // A hidden property is neither described nor read nor written; the others still are.
    void hiddenPropertiesAreNotServed()
    {
        JivRemoteServer server;
        server.serveObject("/tarn/", &_host->target);
        // Set before listen(), so that no client can have seen the full description.
        server.hideProperties("/tarn/", {"secret", "text"});
        server.listen(QHostAddress(QHostAddress::LocalHost), 0);
        JivRemoteQObject<QObject> proxy(QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(server.serverPort()));
        // -1 is Qt's answer for a name that the meta-object does not have.
        QCOMPARE(proxy.metaObject()->indexOfProperty("secret"), -1);
        QVERIFY(proxy.metaObject()->indexOfProperty("count") >= 0);
        // The raw client asks by name although the description leaves the property out, which
        // shows that the server itself refuses and does not rely on clients not knowing.
        RemoteTestClient client(server.serverPort());
        QCOMPARE(client.ask(JivRemoteMessage::Get, "/tarn/", "secret").kind, JivRemoteMessage::Error);
        QCOMPARE(client.ask(JivRemoteMessage::Set, "/tarn/", "text", {QStringLiteral("x")}).kind, JivRemoteMessage::Error);
        QCOMPARE(client.ask(JivRemoteMessage::Get, "/tarn/", "count").values, QVariantList{7});
    }

    void garbageClosesThatConnectionOnly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A frame opens with four bytes holding the length of the rest, lowest byte first. Here
        // they announce 0x7fffffff, about 2 GiB, and the server must give up on the number alone
        // instead of waiting for the bytes.
        QTest::newRow("oversized frame") << QByteArray::fromHex("ffffff7f") + QByteArray(16, 'x');
        QTest::newRow("unknown kind") << RemoteTestClient::message(JivRemoteMessage::Kind(99)).encodeFrame();
        QTest::newRow("reply sent to the server") << RemoteTestClient::message(JivRemoteMessage::Reply, 1).encodeFrame();
        // Three bytes are cut from the end and the length is lowered to match, so the frame is
        // complete while the message inside it stops early. With the old length the server would
        // merely wait for three more bytes. Rewriting the lowest length byte is enough for a frame
        // this short.
        QByteArray truncated = RemoteTestClient::message(JivRemoteMessage::Get, 1, "/tarn/", "count").encodeFrame();
        truncated.chop(3);
        truncated[0] = char(truncated.size() - 4);
        QTest::newRow("message shorter than its frame") << truncated;
    }
    void garbageClosesThatConnectionOnly()
    {
        QFETCH(QByteArray, bytes);
        // Connected before the garbage is sent and used after it: a failure count of 0 shows that
        // its connection was not touched.
        JivRemoteQObject<QObject> proxy(QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(_server->serverPort()));
        RemoteTestClient attacker(_server->serverPort());
        attacker.write(bytes);
        // The server closes the connection itself; nothing on the client's side ends it.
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
        // Once 4096 bytes are held, Qt stops taking data from the system, so the system's buffers
        // fill up and then the server's queue for this client.
        stalled.socket().setReadBufferSize(4096);   // and it never reads
        // startServer() declares the image signal droppable but not the observation, so this
        // client meets both stages: frames left out, then the connection closed.
        for (const char* signal : {"image(JivVariant)", "observation(JivVariant)"})
            stalled.send(RemoteTestClient::message(JivRemoteMessage::Subscribe, 0, "/tarn/", signal));
        // Both subscriptions have to be in place before the first emission.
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
        // The proxy, which does read, gets every observation in spite of its stalled neighbour.
        QTRY_COMPARE(counter.count.load(), 1000);
        // The one connection left is the proxy's.
        QTRY_COMPARE(_server->connectionCount(), 1);
        QVERIFY(_server->droppedFrames() > 0);
        QCOMPARE(proxy.failureCount(), 0);
    }

    // "refused" means that the path itself is rejected with an error, "exists" that there is a
    // file to read. A well-formed path to nothing is neither: it gets a proper reply saying no.
    void servesFilesInsideItsFolderOnly_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("exists");
        QTest::newRow("file") << QByteArray("/data/reports/index.txt") << false << true;
        QTest::newRow("nested file") << QByteArray("/data/reports/images/2612/1.png") << false << true;
        QTest::newRow("missing file") << QByteArray("/data/reports/none.txt") << false << false;
        QTest::newRow("parent") << QByteArray("/data/reports/../outside.txt") << true << false;
        // This path would resolve to a file inside the folder and is refused all the same: ".." is
        // not accepted anywhere, wherever it leads.
        QTest::newRow("parent inside") << QByteArray("/data/reports/images/../index.txt") << true << false;
        QTest::newRow("double slash") << QByteArray("/data/reports//etc/passwd") << true << false;
        // The path has no ".." in it; only following the link shows that it leaves the folder.
        QTest::newRow("link out") << QByteArray("/data/reports/escape/outside.txt") << true << false;
        QTest::newRow("link to a file out") << QByteArray("/data/reports/secret.txt") << true << false;
        QTest::newRow("backslash") << QByteArray("/data/reports/..\\outside.txt") << true << false;
        // 300 characters exceed the 255 that common file systems allow for one name. That counts
        // as a file which is not there, not as a refused path.
        QTest::newRow("name too long") << QByteArray("/data/reports/") + QByteArray(300, 'n') << false << false;
    }
    void servesFilesInsideItsFolderOnly()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, refused);
        QFETCH(bool, exists);
        writeFile(_dir.path() + "/reports/index.txt", "index");
        writeFile(_dir.path() + "/reports/images/2612/1.png", "png");
        // A real file just outside the served folder, so that a path which slipped through would
        // return its content and be caught by the last check.
        writeFile(_dir.path() + "/outside.txt", "outside");
        // Leads from inside the served folder to its parent. The results of both link calls are
        // not checked, since from the second row on the links exist already.
        QFile::link(_dir.path(), _dir.path() + "/reports/escape");
        QFile::link(_dir.path() + "/outside.txt", _dir.path() + "/reports/secret.txt");

        RemoteTestClient client(_server->serverPort());
        const JivRemoteMessage asked = client.ask(JivRemoteMessage::FileExists, path);
        // The existence check tells a refused path from an absent file; the read below answers
        // both with an error.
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
        // The last argument is the client's size limit, and it is inclusive: 1000 bytes pass with
        // a limit of 1000 and fail with 999.
        QCOMPARE(client.ask(JivRemoteMessage::ReadFile, "/data/reports/big.txt", {}, {}, 1000).bytes.size(), 1000);
        const JivRemoteMessage refused = client.ask(JivRemoteMessage::ReadFile, "/data/reports/big.txt", {}, {}, 999);
        QCOMPARE(refused.kind, JivRemoteMessage::Error);
        // A file over the limit is refused outright and not cut short, so a client cannot mistake
        // a part for the whole.
        QVERIFY(refused.bytes.isEmpty());
        // The error has to name both the file's size and the limit.
        QVERIFY2(refused.text.contains("1000") && refused.text.contains("999"), qPrintable(refused.text));
    }

    void peersThatStallAreClosedListenersStay_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("closed");
        QTest::newRow("sends nothing") << int(SendsNothing) << true;
        QTest::newRow("half a frame, then nothing") << int(HalfAFrame) << true;
        QTest::newRow("drips a frame") << int(Drips) << true;
        QTest::newRow("one request, then nothing") << int(OneRequest) << true;
        QTest::newRow("never reads what it asked for") << int(NeverReads) << true;
        QTest::newRow("listens to a signal") << int(Listens) << false;
        QTest::newRow("asks now and then") << int(AsksNowAndThen) << false;
    }
    void peersThatStallAreClosedListenersStay()
    {
        QFETCH(int, behaviour);
        QFETCH(bool, closed);
        // Replaces the server from init() by one with 300 ms for a frame and 600 ms of idleness,
        // so that a row takes seconds at most.
        startServer(300, 600);
        // A valid request with 40 characters of text added, so that half of it reaches well beyond
        // the length bytes and the server is left waiting inside a frame.
        const QByteArray frame = [] {
            JivRemoteMessage m = RemoteTestClient::message(JivRemoteMessage::Get, 1, "/tarn/", "count");
            m.text = QString(40, QLatin1Char('t'));
            return m.encodeFrame();
        }();
        RemoteTestClient peer(_server->serverPort());
        if (behaviour == HalfAFrame) {
            // A complete exchange comes first, so the row shows that an earlier good request does
            // not excuse a later half one.
            QCOMPARE(peer.ask(JivRemoteMessage::Get, "/tarn/", "count").kind, JivRemoteMessage::Reply);
            peer.write(frame.left(frame.size() / 2));
        } else if (behaviour == OneRequest) {
            QCOMPARE(peer.ask(JivRemoteMessage::Get, "/tarn/", "count").kind, JivRemoteMessage::Reply);
        } else if (behaviour == NeverReads || behaviour == Listens) {
            peer.socket().setReadBufferSize(4096);
            peer.send(RemoteTestClient::message(JivRemoteMessage::Subscribe, 0, "/tarn/", "digitalOutputStates(QVariantList)"));
        }
        if (behaviour == NeverReads) {
            // Far more than the socket buffers hold, and it takes none of it.
            QCOMPARE(peer.ask(JivRemoteMessage::Set, "/tarn/", "text", {QString(64 * 1024, QLatin1Char('x'))}).kind,
                     JivRemoteMessage::Reply);
            // 200 answers of 65536 characters each come to about 13 million characters that this
            // peer will not take.
            for (int i = 0; i < 200; ++i)
                peer.send(RemoteTestClient::message(JivRemoteMessage::Get, quint32(2 + i), "/tarn/", "text"));
        }
        QElapsedTimer time;
        time.start();
        qint64 next = 0;   // of the steady peers' requests and signals, well within the idle time-out
        bool wasClosed = false;
        // Three seconds are five idle time-outs of 600 ms. A peer still connected after that
        // counts as kept.
        while (!wasClosed && time.elapsed() < 3000) {
            if (behaviour == Drips && time.elapsed() / 50 < frame.size())
                peer.socket().write(frame.mid(int(time.elapsed() / 50), 1));
            if ((behaviour == AsksNowAndThen || behaviour == Listens) && time.elapsed() >= next) {
                // Advancing the due time by a fixed step keeps the pace at 0, 200, 400 ms and so
                // on, however long a pass takes; 200 ms is a third of the idle time-out.
                next += 200;
                if (behaviour == AsksNowAndThen)
                    peer.send(RemoteTestClient::message(JivRemoteMessage::Get, 1, "/tarn/", "count"));
                else   // waited for: the target must not emit while the server goes
                    QMetaObject::invokeMethod(&_host->target, [this] { emit _host->target.digitalOutputStates({1}); },
                                              Qt::BlockingQueuedConnection);
            }
            // Empties the buffer for every peer that is meant to read. Without it the 4096 byte
            // limit could make a listener look like one that does not read.
            if (behaviour != NeverReads)
                peer.socket().readAll();
            // Lets the socket work without running the event loop and limits a pass to about 20
            // ms.
            peer.socket().waitForReadyRead(20);
            // Seen from the server: a peer that does not read does not notice.
            wasClosed = _server->connectionCount() == 0;
        }
        QCOMPARE(wasClosed, closed);
        // Staying connected is not enough: the peer must still get an answer.
        if (!closed)
            QCOMPARE(peer.ask(JivRemoteMessage::Get, "/tarn/", "count").values.value(0).toInt(), 7);
    }

    void quietProxyThatListensStaysConnected()
    {
        startServer(300, 600);
        JivRemoteQObject<QObject> proxy(QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(_server->serverPort()));
        Counter counter;
        // The connection to the signal is what makes this proxy a listener; it sends no request of
        // its own until the wait is over.
        QVERIFY(QObject::connect(&proxy, SIGNAL(observation(JivVariant)), &counter, SLOT(addObservation(JivVariant)),
                                 Qt::DirectConnection));
        // Nothing either way for several idle time-outs, as at a line that stands still.
        QTest::qWait(2000);
        QCOMPARE(_server->connectionCount(), 1);
        QCOMPARE(proxy.property("count").toInt(), 7);
        QCOMPARE(proxy.failureCount(), 0);
    }

    void stalledPeersNeverKeepAWorkingClientOut()
    {
        // 4 s for a frame and 60 s of idleness: neither runs out during the half second below, so
        // what closes a peer here is the need for its place and not a time-out.
        startServer(4000, 60000);
        std::vector<std::unique_ptr<RemoteTestClient>> peers;
        for (int i = 0; i < JivRemoteServer::maxConnections; ++i) {
            peers.push_back(std::make_unique<RemoteTestClient>(_server->serverPort()));
            // Announces 64 bytes, 0x40 with the lowest byte first, and sends none of them, so
            // every place is taken by an unfinished frame.
            peers.back()->write(QByteArray::fromHex("40000000"));   // a frame's byte count, no more
        }
        QTRY_COMPARE(_server->connectionCount(), JivRemoteServer::maxConnections);
        // A tenth of 4 s is 400 ms, so by now each of the peers has been stalling for longer than
        // that.
        QTest::qWait(500);   // beyond a tenth of the frame time-out

        // One client more than the server has places for. It gets in because a stalled peer has to
        // make way.
        JivRemoteQObject<QObject> working(QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(_server->serverPort()));
        QCOMPARE(working.property("count").toInt(), 7);
        QCOMPARE(working.failureCount(), 0);
        // Still the maximum and not one above it: the newcomer took over a place.
        QCOMPARE(_server->connectionCount(), JivRemoteServer::maxConnections);
        const auto closedPeers = [&peers] {
            return std::count_if(peers.begin(), peers.end(), [](const auto& peer) {
                // A socket notices that the other end has closed only when it is looked at; a wait
                // of 0 ms does that without holding up the count.
                peer->socket().waitForReadyRead(0);
                return peer->socket().state() != QAbstractSocket::ConnectedState;
            });
        };
        // Just one peer is given up for one newcomer; the rest keep their places.
        QTRY_COMPARE(closedPeers(), 1);
    }

    void serverFullOfWorkingClientsRefusesTheNextOnes()
    {
        std::vector<std::unique_ptr<RemoteTestClient>> clients;
        for (int i = 0; i < JivRemoteServer::maxConnections; ++i) {
            clients.push_back(std::make_unique<RemoteTestClient>(_server->serverPort()));
            // Each client completes a request, so none of them is stalled inside a frame and none
            // may be closed in favour of another.
            QCOMPARE(clients.back()->ask(JivRemoteMessage::Get, "/tarn/", "count").kind, JivRemoteMessage::Reply);
        }
        Jiv::LogCapture log;
        for (int i = 0; i < 20; ++i) {
            RemoteTestClient refused(_server->serverPort());
            // A refused client does get connected at first and is then closed, so the test waits
            // for the close and not for a failed connect.
            QVERIFY(refused.waitForClose());
        }
        QCOMPARE(_server->connectionCount(), JivRemoteServer::maxConnections);
        // Clients that come back at once do not flood the log.
        QCOMPARE(log.count("Jiv", QtWarningMsg, QStringLiteral("Refusing the client")), 1);
        // The longest connected client still works after twenty refusals.
        QCOMPARE(clients.front()->ask(JivRemoteMessage::Get, "/tarn/", "count").kind, JivRemoteMessage::Reply);
    }

    void pipeliningPeerIsHeldBackAndAnsweredInFull()
    {
        // Each answer is large, so that a few of them fill every buffer on the way.
        _host->target.setText(QString(32 * 1024, QLatin1Char('r')));
        // The starting value is subtracted later, so only the reads caused by this test count.
        const qint64 before = _host->target.textReads();
        RemoteTestClient greedy(_server->serverPort());
        greedy.socket().setReadBufferSize(4096);
        const int requests = 2000;
        QByteArray pipeline;
        // All requests are joined and written at once, so the client never waits for an answer
        // before it asks again.
        for (int i = 1; i <= requests; ++i)
            pipeline += RemoteTestClient::message(JivRemoteMessage::Get, quint32(i), "/tarn/", "text").encodeFrame();
        greedy.socket().write(pipeline);

        // The server reads its requests only while it can send their answers.
        JivRemoteQObject<QObject> other(QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(_server->serverPort()));
        // -1 can never equal a number of reads, so the first pass always counts as a change.
        qint64 held = -1;
        // Ends after three passes in a row without a new read. Readings of 90, 120, 120, 120, 120
        // take settled through 0, 0, 1, 2, 3.
        for (int settled = 0; settled < 3;) {
            QTest::qWait(100);
            const qint64 reads = _host->target.textReads() - before;
            settled = reads == held ? settled + 1 : 0;
            held = reads;
            // Holding back one client must not hold back another, which is checked on every pass.
            QCOMPARE(other.property("count").toInt(), 7);
        }
        // Fewer than 500 of the 2000 requests may have been carried out: the others wait unread
        // instead of piling up as answers in memory.
        QVERIFY2(held < requests / 4, qPrintable(QString::number(held)));

        // Once it reads, every answer arrives, in order.
        greedy.socket().setReadBufferSize(0);
        for (int i = 1; i <= requests; ++i) {
            const JivRemoteMessage reply = greedy.receive();
            QCOMPARE(reply.id, quint32(i));
            QCOMPARE(reply.values.value(0).toString().size(), 32 * 1024);
        }
        // Exactly one read per request: none was lost or carried out twice while the client was
        // held back.
        QCOMPARE(_host->target.textReads() - before, requests);
    }

    void fileLargerThanTheSendQueueIsReadWhole()
    {
        // 10 MiB against the send queue of 4 MiB set in startServer(), so the answer cannot fit
        // into the queue as a whole.
        QByteArray bytes(10 * 1024 * 1024, '\0');
        // The bytes start 0, 2, 4, 7, 9 and keep changing, where a file of zeros would hide pieces
        // that arrive out of place.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 / 3);
        writeFile(_dir.path() + "/reports/large.txt", bytes);
        RemoteTestClient client(_server->serverPort());
        client.send(RemoteTestClient::message(JivRemoteMessage::Subscribe, 0, "/tarn/", "observation(JivVariant)"));
        // Sent on the same connection after the subscription, so its answer shows that the
        // subscription has been handled too.
        QCOMPARE(client.ask(JivRemoteMessage::FileExists, "/data/reports/large.txt").number, 1);
        client.send(RemoteTestClient::message(JivRemoteMessage::ReadFile, 1, "/data/reports/large.txt"));
        // Signals sent while the file goes out (the client reads nothing yet) follow it
        // and never break into it.
        client.socket().setReadBufferSize(4096);
        QTest::qWait(100);
        for (int i = 0; i < 3; ++i)
            emit _host->target.observation(JivVariant(i));
        client.socket().setReadBufferSize(0);
        int signalsReceived = 0;
        JivRemoteMessage read;
        // Runs until both the three signals and the reply are in. A message of kind Invalid stands
        // for "no reply yet".
        while (signalsReceived < 3 || read.kind == JivRemoteMessage::Invalid) {
            const JivRemoteMessage message = client.receive();
            QVERIFY(message.kind == JivRemoteMessage::Signal || message.kind == JivRemoteMessage::Reply);
            if (message.kind == JivRemoteMessage::Signal)
                ++signalsReceived;
            else
                read = message;
        }
        QCOMPARE(read.id, 1u);
        // Comparing the whole content shows that no signal was written into the middle of the
        // file.
        QVERIFY(read.bytes == bytes);
    }

    void refusedRequestsAreLoggedOnceEscaped()
    {
        Jiv::LogCapture log;
        {
            RemoteTestClient client(_server->serverPort());
            // The name carries a line break, a carriage return and a terminal escape, which would
            // start a false log line or erase one if written out raw.
            client.send(RemoteTestClient::message(JivRemoteMessage::Get, 0, "/tarn/", "none\nJiv: forged line\r\x1b[2K"));
            // Every name is different, so the lines cannot be held back simply because their texts
            // are equal.
            for (int i = 0; i < 2000; ++i)
                client.send(RemoteTestClient::message(JivRemoteMessage::Subscribe, 0, "/tarn/", "unknown" + QByteArray::number(i) + "()"));
            // Requests on one connection are handled in order, so once this reply is here all 2001
            // refusals lie behind it.
            QCOMPARE(client.ask(JivRemoteMessage::Get, "/tarn/", "count").kind, JivRemoteMessage::Reply);
            QCOMPARE(log.count("Jiv", QtWarningMsg), 1);
            const QString first = log.records().value(0).text;
            // The control characters have to appear as visible escapes, which keeps the name
            // readable and the record on one line.
            QVERIFY2(first.contains(QLatin1String("none\\nJiv: forged line\\r\\x1b[2K")), qPrintable(first));
        }
        QTRY_COMPARE(_server->connectionCount(), 0);
        // One Get and 2000 Subscribe requests make 2001. The total is written when the connection
        // ends, which is why the client lives in an inner block.
        QTRY_COMPARE(log.count("Jiv", QtWarningMsg, QStringLiteral("2001 requests that were refused")), 1);
        for (const Jiv::LogRecord& record : log.records())
            QVERIFY2(!record.text.contains(QLatin1Char('\n')) && !record.text.contains(QLatin1Char('\r')), qPrintable(record.text));
    }

    void writesInALoopAreLoggedOncePerInterval()
    {
        // Every property a client writes is named in the log, but a client writing in a
        // loop gets one line per property and 10 s, which says how many writes it stands
        // for; the connection's end tells the rest.
        TestClock clock;
        // Counts the lines from here on. The throttle's interval is passed by advancing the test
        // clock and not by waiting.
        Jiv::LogCapture log;
        const QString writes = QStringLiteral("writes the property");
        {
            RemoteTestClient client(_server->serverPort());
            for (int i = 0; i < 500; ++i) {
                JivRemoteMessage count = RemoteTestClient::message(JivRemoteMessage::Set, 0, "/tarn/", "count");
                count.values = {i};
                client.send(count);
                JivRemoteMessage text = RemoteTestClient::message(JivRemoteMessage::Set, 0, "/tarn/", "text");
                text.values = {QStringLiteral("x")};
                client.send(text);
            }
            // 499 is the last value of the loop, so by now all 1000 writes have been carried out,
            // whether logged or not.
            QCOMPARE(client.ask(JivRemoteMessage::Get, "/tarn/", "count").values.value(0).toInt(), 499);
            // One line for each of the two properties, although each was written 500 times.
            QCOMPARE(log.count("Jiv", QtInfoMsg, writes), 2);
            QCOMPARE(log.count("Jiv", QtInfoMsg, QStringLiteral("writes the property count.")), 1);
            clock.advanceMilliseconds(JivLogThrottle::defaultIntervalMilliseconds);
            JivRemoteMessage count = RemoteTestClient::message(JivRemoteMessage::Set, 0, "/tarn/", "count");
            count.values = {7};
            client.send(count);
            QCOMPARE(client.ask(JivRemoteMessage::Get, "/tarn/", "count").values.value(0).toInt(), 7);
            // The first of the 500 writes got its own line and held back 499; the write after the
            // interval adds itself, which makes 500.
            QCOMPARE(log.count("Jiv", QtInfoMsg, QStringLiteral("writes the property count. (500 writes since the last such line)")), 1);
        }
        QTRY_COMPARE(_server->connectionCount(), 0);
        // Nothing wrote "text" after the interval, so the connection's end reports just the 499
        // held back.
        QTRY_COMPARE(log.count("Jiv", QtInfoMsg, QStringLiteral("writes the property text. (499 writes since the last such line)")), 1);
        // Two first lines, one for "count" after the interval and one for "text" at the end.
        // Nothing was left to tell about "count".
        QCOMPARE(log.count("Jiv", QtInfoMsg, writes), 4);
    }

    // A peer that comes back with connection after connection, each repeating what the
    // server logs about a client once, gets one line per message and interval for the
    // whole server; the next line after the interval says how many it stands for.
    void linesAboutClientsAreThrottledAcrossConnections_data()
    {
        // 0, 1 and 2 select the branch in connectOnce. Each row also gives a part of the expected
        // line and the words that follow its count, "writes" for a write and "times" for the
        // others.
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("note");
        QTest::newRow("unknown subscription") << 0 << "made a request that was refused" << "times since the last such line";
        QTest::newRow("garbage frame") << 1 << "Closing the connection of" << "times since the last such line";
        QTest::newRow("a write") << 2 << "writes the property count." << "writes since the last such line";
    }
    void linesAboutClientsAreThrottledAcrossConnections()
    {
        QFETCH(int, behaviour);
        QFETCH(QString, line);
        QFETCH(QString, note);
        TestClock clock;
        Jiv::LogCapture log;
        // Opens a connection, provokes one log line and closes again. True means that the server
        // had dealt with the provocation by then: it closed the connection for garbage or answered
        // the request that followed.
        const auto connectOnce = [this, behaviour] {
            RemoteTestClient client(_server->serverPort());
            if (behaviour == 0) {
                client.send(RemoteTestClient::message(JivRemoteMessage::Subscribe, 0, "/tarn/", "unknown()"));
            } else if (behaviour == 1) {
                // The length says 12 and 13 bytes follow it, so the frame is complete and can be
                // judged at once, without waiting for a time-out.
                client.write(QByteArray::fromHex("0c000000ff00000000") + QByteArray(8, '\xee'));
                return client.waitForClose();
            } else {
                JivRemoteMessage count = RemoteTestClient::message(JivRemoteMessage::Set, 0, "/tarn/", "count");
                count.values = {3};
                client.send(count);
            }
            return client.ask(JivRemoteMessage::Get, "/tarn/", "count").kind == JivRemoteMessage::Reply;
        };
        constexpr int connections = 200;
        for (int i = 0; i < connections; ++i)
            QVERIFY(connectOnce());
        // Once every connection has ended, anything the server writes at a connection's end is in
        // the log as well, and the next line still expects a single entry.
        QTRY_COMPARE(_server->connectionCount(), 0);
        // No particular level is asked for, because the rows differ: a refused request is a
        // warning, a write only information.
        QCOMPARE(log.count("Jiv", -1, line), 1);

        clock.advanceMilliseconds(JivLogThrottle::defaultIntervalMilliseconds);
        QVERIFY(connectOnce());
        QTRY_COMPARE(log.count("Jiv", -1, line), 2);
        // 199 lines were held back after the first, and the connection made after the interval
        // adds itself, which gives "(200 times since the last such line)" for the first two rows.
        const QString counted = QStringLiteral("(%1 %2)").arg(connections).arg(note);
        QCOMPARE(log.count("Jiv", -1, counted), 1);
    }

    // listen() reports failure by throwing. The message has to name the port, so that whoever
    // starts a second server sees which one is taken.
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
    // Replaces a running server, so tests must ask for serverPort() after calling this. Everything
    // is set up before listen(), so that no client meets a server without its filter or limits.
    void startServer(int frameTimeout, int idleTimeout)
    {
        _server = std::make_unique<JivRemoteServer>();
        _server->setTimeouts(frameTimeout, idleTimeout);
        _server->serveObject("/tarn/", &_host->target);
        // Maps a path prefix to a folder: "/data/reports/index.txt" is read from reports/index.txt
        // in the temporary folder.
        _server->serveFolder("/data/reports/", _dir.path() + "/reports");
        // Whatever the filter returns is what the client sees; values other than "secret" pass
        // through unchanged.
        _server->setReadFilter("/tarn/", [](const QByteArray& name, const QVariant& value) {
            return name == "secret" ? QVariant(QStringLiteral("masked")) : value;
        });
        // Only this signal may be left out for a client that falls behind. Observations have to
        // arrive, or the connection ends.
        _server->setDroppableSignals({"image(JivVariant)"});
        // 4 MiB for each client's waiting data; the tests on slow clients and large files choose
        // their sizes to go well beyond it.
        _server->setSendQueueBytes(4 * 1024 * 1024);
        _server->listen(QHostAddress(QHostAddress::LocalHost), 0);
    }

    QTemporaryDir _dir;
    // Declared before the server, so that it is also destroyed after it if cleanup() did not run.
    std::unique_ptr<RemoteTestHost> _host;
    std::unique_ptr<JivRemoteServer> _server;
};

QTEST_GUILESS_MAIN(TestJivRemoteServer)
#include "tst_jivremoteserver.moc"
