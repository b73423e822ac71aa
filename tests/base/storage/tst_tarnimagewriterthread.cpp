// The image writer thread: its three limits, the order of its work, and what stop()
// drains and drops (the drain deadline driven by the test clock).
#include "tests/support/testclock.h"
#include "tests/base/storage/storagetestsupport.h"
#include "tests/support/nginxwebdavserver.h"
#include "tests/support/stubhttpserver.h"
#include "base/storage/tarnimagewriterthread.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <signal.h>

using namespace StorageTest;

namespace {

// A defect that counts as width x length pixels (the queue only looks at the size).
TarnImageObservation sized(Tarn::ProductId product, int width, int length)
{
    TarnImageObservation defect = makeDefect(product, 1, false);
    defect.setWidth(width);
    defect.setLength(length);
    return defect;
}

QStringList requestLines(const StubHttpServer& server)
{
    QStringList lines;
    for (const StubHttpServer::Request& request : server.requests())
        lines.append(QString::fromLatin1(request.method + ' ' + request.path));
    return lines;
}

} // namespace

class TestTarnImageWriterThread : public QObject
{
    Q_OBJECT

private slots:
    void baseUriEndsWithSlash();
    void isItsOwnProgressController();
    void queueAcceptsOneMoreThanItsLength();
    void hugeImagesAreRefused_data();
    void hugeImagesAreRefused();
    void productPixelBudget();
    void refusedImagesAreNotCounted();
    void aStormOfRefusalsIsLoggedOncePerInterval();
    void imagesGoBeforeDeletions();
    void deletionsRemoveProductFolders();
    void failedDeletionNamesTheRelativeFolder();
    void startAndStopWithoutWork();
    void stopDrainsImagesThenDeletions();
    void drainDeadlineCutsTheTransferAndDropsTheRest();
    void serverErrorIsRetriedUntilTheImageIsStored();
    void silentServerHoldsTheStopNoLongerThanTheDeadline();
    void backlogOfAnOutageIsKeptUntilWorkedOff();
    void imagesSurviveAnImageServerOutage();
    void burstWaitsForRoomOnlyWhenAsked_data();
    void burstWaitsForRoomOnlyWhenAsked();
    void waitingImageIsLetGoWhenTheServerGoesOut();
};

void TestTarnImageWriterThread::baseUriEndsWithSlash()
{
    QCOMPARE(TarnImageWriterThread(QStringLiteral("file:///data/images")).baseUri(), QStringLiteral("file:///data/images/"));
    QCOMPARE(TarnImageWriterThread(QStringLiteral("http://h:3143/db/")).baseUri(), QStringLiteral("http://h:3143/db/"));
}

void TestTarnImageWriterThread::isItsOwnProgressController()
{
    TarnImageWriterThread thread(QStringLiteral("file:///tmp/"));
    QObject* object = &thread;
    QCOMPARE(object->metaObject()->className(), "TarnImageWriterThread");
    QCOMPARE(static_cast<JivProgressController*>(object->qt_metacast("JivProgressController")),
             static_cast<JivProgressController*>(&thread));
    // Before any drain no transfer is cut.
    QVERIFY(thread.canContinue(0.0));
    QVERIFY(thread.canContinue(1.0));
    QVERIFY(thread.canContinue(-1.0));
}

void TestTarnImageWriterThread::queueAcceptsOneMoreThanItsLength()
{
    TarnImageWriterThread thread(QStringLiteral("file:///nowhere/"));
    Jiv::LogCapture log;
    for (int i = 0; i < 21; ++i)
        thread.enqueueImage(makeDefect(productA(), i));
    QCOMPARE(thread.queuedImages(), 21);
    QCOMPARE(baseMessages(log), QStringList());
    thread.enqueueImage(makeDefect(productA(), 21));
    QCOMPARE(thread.queuedImages(), 21);
    QCOMPARE(baseMessages(log), QStringList{QStringLiteral("Too many images in write queue.")});
    QCOMPARE(log.count("TarnBase", QtWarningMsg), 1);
}

void TestTarnImageWriterThread::hugeImagesAreRefused_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1024 x 1024") << 1024 << 1024 << true;
    QTest::newRow("1 x 1048576") << 1 << 1048576 << true;
    QTest::newRow("1048577 x 1") << 1048577 << 1 << false;
    QTest::newRow("1025 x 1024") << 1025 << 1024 << false;
    // Products that a 32-bit multiplication wraps to 0 and to a negative number.
    QTest::newRow("65536 x 65536") << 65536 << 65536 << false;
    QTest::newRow("46341 x 46341") << 46341 << 46341 << false;
}

void TestTarnImageWriterThread::hugeImagesAreRefused()
{
    QFETCH(int, width);
    QFETCH(int, length);
    QFETCH(bool, accepted);
    TarnImageWriterThread thread(QStringLiteral("file:///nowhere/"));
    Jiv::LogCapture log;
    thread.enqueueImage(sized(productA(), width, length));
    QCOMPARE(thread.queuedImages(), accepted ? 1 : 0);
    QCOMPARE(baseMessages(log), accepted ? QStringList() : QStringList{QStringLiteral("Refusing to write a huge image.")});
}

void TestTarnImageWriterThread::productPixelBudget()
{
    TarnImageWriterThread thread(QStringLiteral("file:///nowhere/"));
    thread.setMaxQueueLength(1000); // a queue that keeps up
    Jiv::LogCapture log;
    for (int i = 0; i < 49; ++i)
        thread.enqueueImage(sized(productA(), 1024, 1024));
    QCOMPARE(thread.queuedImages(), 49);
    QCOMPARE(baseMessages(log), QStringList());
    // The 50th reaches 52,428,800 pixels; every later image of the product is refused too.
    thread.enqueueImage(sized(productA(), 1024, 1024));
    thread.enqueueImage(sized(productA(), 1, 1));
    QCOMPARE(thread.queuedImages(), 49);
    QCOMPARE(baseMessages(log), QStringList{QStringLiteral("Too much image data for a product.")});
    // Another product starts a new count; images without product id are one product.
    thread.enqueueImage(sized(productB(), 1024, 1024));
    thread.enqueueImage(sized(Tarn::invalidProductId, 1024, 1024));
    QCOMPARE(thread.queuedImages(), 51);
    thread.setMaxPixelsPerProduct(2 * 1024 * 1024);
    thread.enqueueImage(sized(Tarn::invalidProductId, 1024, 1024));
    QCOMPARE(thread.queuedImages(), 51);
}

void TestTarnImageWriterThread::refusedImagesAreNotCounted()
{
    TarnImageWriterThread thread(QStringLiteral("file:///nowhere/"));
    thread.setMaxImageSize(60);
    thread.setMaxQueueLength(1);
    thread.setMaxPixelsPerProduct(100);
    Jiv::LogCapture log;
    thread.enqueueImage(sized(productA(), 60, 1));  // 60
    thread.enqueueImage(sized(productB(), 61, 1));  // huge: product B is not counted
    thread.enqueueImage(sized(productA(), 30, 1));  // 90, same product
    thread.enqueueImage(sized(productB(), 5, 1));   // queue full: B still not counted
    QCOMPARE(thread.queuedImages(), 2);
    QCOMPARE(baseMessages(log), QStringList({QStringLiteral("Refusing to write a huge image."),
                                             QStringLiteral("Too many images in write queue.")}));
    log.clear();
    thread.setMaxQueueLength(10);
    thread.enqueueImage(sized(productA(), 9, 1));   // 99
    thread.enqueueImage(sized(productA(), 1, 1));   // 100: the budget is spent
    QCOMPARE(thread.queuedImages(), 3);
    QCOMPARE(baseMessages(log), QStringList{QStringLiteral("Too much image data for a product.")});
}

void TestTarnImageWriterThread::aStormOfRefusalsIsLoggedOncePerInterval()
{
    // Defects in every row while the queue is full: each message once in 10 s, a later
    // line saying how many images it stands for, and stop() the rest.
    TestClock clock;
    std::atomic<qint64> lost{0};
    TarnImageWriterThread thread(QStringLiteral("file:///nowhere/"));
    thread.setLossCounter(&lost);
    thread.setMaxQueueLength(0);
    thread.setMaxImageSize(10);
    Jiv::LogCapture log;
    thread.enqueueImage(sized(productA(), 5, 1));
    for (int i = 0; i < 1000; ++i) {
        thread.enqueueImage(sized(productA(), 5, 1));   // the queue is full
        thread.enqueueImage(sized(productB(), 11, 1));  // huge
    }
    QCOMPARE(baseMessages(log), QStringList({QStringLiteral("Too many images in write queue."),
                                             QStringLiteral("Refusing to write a huge image.")}));
    log.clear();
    clock.advanceMilliseconds(9999);
    thread.enqueueImage(sized(productA(), 5, 1));
    QCOMPARE(baseMessages(log), QStringList());
    clock.advanceMilliseconds(1);
    thread.enqueueImage(sized(productA(), 5, 1));
    QCOMPARE(baseMessages(log), QStringList{QStringLiteral(
                                    "Too many images in write queue. (1001 images refused since the last such line)")});
    log.clear();
    thread.stop();
    QCOMPARE(baseMessages(log), QStringList{QStringLiteral(
                                    "Refusing to write a huge image. (999 images refused since the last such line)")});
    // Every refusal counts as lost, whether or not it had a line of its own.
    QCOMPARE(lost.load(), 2002);
}

void TestTarnImageWriterThread::imagesGoBeforeDeletions()
{
    StubHttpServer server;
    TarnImageWriterThread thread(server.url(QStringLiteral("db")));
    thread.deleteImages(productB());
    thread.enqueueImage(makeDefect(productA(), 1));
    thread.enqueueImage(makeDefect(productA(), 2));
    thread.start();
    QVERIFY(server.waitForRequests(4, 10000));
    thread.stop();
    QCOMPARE(requestLines(server), QStringList({QStringLiteral("MKCOL /db/2401/20240115083000123/"),
                                                QStringLiteral("PUT /db/2401/20240115083000123/1.png"),
                                                QStringLiteral("PUT /db/2401/20240115083000123/2.png"),
                                                QStringLiteral("DELETE /db/2402/20240201000000000/")}));
}

void TestTarnImageWriterThread::deletionsRemoveProductFolders()
{
    QTemporaryDir root;
    const QString images = root.path() + QStringLiteral("/images/");
    QVERIFY(QDir().mkpath(images + QStringLiteral("2401/20240115083000123")));
    QVERIFY(QDir().mkpath(images + QStringLiteral("2402/20240201000000000")));
    TarnImageWriterThread thread(QStringLiteral("file://") + images);
    thread.start();
    thread.deleteImages(productA());
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(images + QStringLiteral("2401/20240115083000123")), 10000);
    thread.stop();
    QVERIFY(QFileInfo::exists(images + QStringLiteral("2402/20240201000000000")));
}

void TestTarnImageWriterThread::failedDeletionNamesTheRelativeFolder()
{
    StubHttpServer server(StubHttpServer::Answer::reply(500));
    TarnImageWriterThread thread(server.url(QStringLiteral("db/")));
    Jiv::LogCapture log;
    thread.deleteImages(productA());
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(baseMessages(log).size(), 1, 10000);
    thread.stop();
    QCOMPARE(baseMessages(log), QStringList{QStringLiteral("Cannot delete 2401/20240115083000123")});
    QCOMPARE(log.count("TarnBase", QtWarningMsg), 1);
}

void TestTarnImageWriterThread::startAndStopWithoutWork()
{
    TarnImageWriterThread never(QStringLiteral("file:///nowhere/"));
    never.stop(); // never started: returns at once
    QVERIFY(!never.isRunning());

    TarnImageWriterThread thread(QStringLiteral("file:///nowhere/"));
    thread.start();
    thread.start();
    QVERIFY(thread.isRunning());
    thread.stop();
    QVERIFY(thread.isFinished());
    thread.stop();
}

// The folder of a product pruned just before the stop goes too, after the images.
void TestTarnImageWriterThread::stopDrainsImagesThenDeletions()
{
    // Every answer takes a while, so that stop() comes while the first image is out.
    StubHttpServer server(StubHttpServer::Answer::reply(201, 300));
    TarnImageWriterThread thread(server.url(QStringLiteral("db/")));
    thread.enqueueImage(makeDefect(productA(), 1));
    thread.enqueueImage(makeDefect(productA(), 2));
    thread.deleteImages(productB());
    Jiv::LogCapture log;
    thread.start();
    thread.stop();
    QCOMPARE(baseMessages(log), QStringList());
    QCOMPARE(requestLines(server), QStringList({QStringLiteral("MKCOL /db/2401/20240115083000123/"),
                                                QStringLiteral("PUT /db/2401/20240115083000123/1.png"),
                                                QStringLiteral("PUT /db/2401/20240115083000123/2.png"),
                                                QStringLiteral("DELETE /db/2402/20240201000000000/")}));
    QCOMPARE(thread.queuedDeletions(), 0);
}

void TestTarnImageWriterThread::drainDeadlineCutsTheTransferAndDropsTheRest()
{
    TestClock clock;
    StubHttpServer server(StubHttpServer::Answer::reply(201, 500));
    const QString base = server.url(QStringLiteral("db/"));
    TarnImageWriterThread thread(base);
    thread.setMaxQueueLength(100);
    for (int i = 0; i < 30; ++i)
        thread.enqueueImage(makeDefect(productA(), i));
    Jiv::LogCapture log;
    std::atomic<bool> stopping{false};
    // Once stop() is under way, waits until the worker has certainly begun to drain (at
    // most two requests of the image in progress come first), then lets 5000 ms pass.
    std::thread deadline([&] {
        while (!stopping)
            std::this_thread::yield();
        const int seen = int(server.requests().size());
        server.waitForRequests(seen + 3, 60000);
        clock.advanceMilliseconds(TarnImageWriterThread::drainMilliseconds);
    });
    thread.start();
    stopping = true;
    thread.stop();
    deadline.join();

    const int requests = int(server.requests().size());
    QVERIFY2(requests >= 3 && requests < 31, qPrintable(QString::number(requests)));
    // The transfer running at the deadline was cut, and nothing was sent after it.
    const QStringList messages = baseMessages(log);
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().startsWith(QStringLiteral("Failed to get a response from %1").arg(base)));
    QVERIFY(thread.queuedImages() > 0);
    QTest::qWait(600);
    QCOMPARE(int(server.requests().size()), requests);
    QVERIFY(!thread.canContinue(0.5));
}

void TestTarnImageWriterThread::serverErrorIsRetriedUntilTheImageIsStored()
{
    StubHttpServer server(StubHttpServer::Answer::reply(201));
    // The folder is made, then the server fails twice (a 5xx may pass), then takes it.
    server.script({StubHttpServer::Answer::reply(201), StubHttpServer::Answer::reply(503),
                   StubHttpServer::Answer::reply(500)});
    std::atomic<qint64> lost{0};
    TarnImageWriterThread thread(server.url(QStringLiteral("db/")));
    thread.setLossCounter(&lost);
    Jiv::LogCapture log;
    thread.enqueueImage(makeDefect(productA(), 1));
    thread.start();
    QVERIFY(server.waitForRequests(4, 10000));
    QTRY_COMPARE(thread.queuedImages(), 0);
    thread.stop();
    QCOMPARE(requestLines(server), QStringList({QStringLiteral("MKCOL /db/2401/20240115083000123/"),
                                                QStringLiteral("PUT /db/2401/20240115083000123/1.png"),
                                                QStringLiteral("PUT /db/2401/20240115083000123/1.png"),
                                                QStringLiteral("PUT /db/2401/20240115083000123/1.png")}));
    QCOMPARE(lost.load(), qint64(0));
    // The outage is logged at its first failure and at its end, not at every attempt.
    const QStringList messages = baseMessages(log);
    QCOMPARE(messages.size(), 2);
    QVERIFY(messages.first().endsWith(QStringLiteral("status code 503.")));
    QVERIFY2(messages.last().startsWith(QStringLiteral("The image server at %1 answers again").arg(thread.baseUri())),
             qPrintable(messages.last()));
    QVERIFY2(messages.last().contains(QStringLiteral("and 2 failed attempts")), qPrintable(messages.last()));

    // A status that will not pass is not sent again: the image is lost and counted.
    StubHttpServer refusing(StubHttpServer::Answer::reply(403));
    TarnImageWriterThread other(refusing.url(QStringLiteral("db/")));
    other.setLossCounter(&lost);
    other.enqueueImage(makeDefect(productA(), 1));
    other.start();
    QTRY_COMPARE(other.queuedImages(), 0);
    other.stop();
    QCOMPARE(refusing.requests().size(), 2);
    QCOMPARE(lost.load(), qint64(1));
}

void TestTarnImageWriterThread::silentServerHoldsTheStopNoLongerThanTheDeadline()
{
    // A server that accepts and never answers: once a transfer has run past a second the
    // server counts as out, the queue keeps what comes meanwhile within its pixel bound,
    // and stop() ends when the deadline passes, the transfer in progress cut.
    TestClock clock;
    StubHttpServer server(StubHttpServer::Answer::never());
    std::atomic<qint64> lost{0};
    TarnImageWriterThread thread(server.url(QStringLiteral("db/")));
    thread.setLossCounter(&lost);
    thread.setMaxRetainedPixels(40 * 48); // forty 8 x 6 pictures
    Jiv::LogCapture log;
    thread.enqueueImage(makeDefect(productA(), 0));
    thread.start();
    QVERIFY(server.waitForRequests(1, 10000));
    QVERIFY(!thread.isServerOut());
    clock.advanceMilliseconds(TarnImageWriterThread::slowTransferMilliseconds + 1);
    QTRY_VERIFY(thread.isServerOut());
    for (int i = 1; i < 50; ++i)
        thread.enqueueImage(makeDefect(productA(), i));
    QCOMPARE(thread.queuedImages(), 40);
    QCOMPARE(lost.load(), qint64(10));

    std::atomic<bool> stopping{false};
    std::thread deadline([&] {
        while (!stopping)
            std::this_thread::yield();
        QThread::msleep(100);
        clock.advanceMilliseconds(TarnImageWriterThread::drainMilliseconds);
    });
    QElapsedTimer elapsed;
    elapsed.start();
    stopping = true;
    thread.stop();
    deadline.join();
    // Far below the client's 10 s response time-out that held the stop before.
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(lost.load(), qint64(50));
}

void TestTarnImageWriterThread::backlogOfAnOutageIsKeptUntilWorkedOff()
{
    // After the outage the server takes 100 ms per image: while the backlog is worked
    // off the queue stays longer than its length, and what comes meanwhile is kept too.
    StubHttpServer server(StubHttpServer::Answer::reply(201, 100));
    server.script({StubHttpServer::Answer::reply(201), StubHttpServer::Answer::reply(503)});
    std::atomic<qint64> lost{0};
    TarnImageWriterThread thread(server.url(QStringLiteral("db/")));
    thread.setLossCounter(&lost);
    thread.enqueueImage(makeDefect(productA(), 0));
    thread.start();
    QTRY_VERIFY(thread.isServerOut());
    for (int i = 1; i <= 30; ++i)
        thread.enqueueImage(makeDefect(productA(), i));
    QTRY_VERIFY(!thread.isServerOut());
    QVERIFY(thread.queuedImages() > thread.maxQueueLength());
    for (int i = 31; i <= 40; ++i)
        thread.enqueueImage(makeDefect(productA(), i));
    QTRY_COMPARE_WITH_TIMEOUT(thread.queuedImages(), 0, 30000);
    // Back within its length, the queue is bounded by it again.
    for (int i = 41; i <= 70; ++i)
        thread.enqueueImage(makeDefect(productA(), i));
    thread.stop();
    QCOMPARE(lost.load(), qint64(70 - 41 + 1 - (thread.maxQueueLength() + 1)));
    QSet<QByteArray> stored;
    for (const StubHttpServer::Request& request : server.requests())
        if (request.method == "PUT")
            stored.insert(request.path);
    QCOMPARE(int(stored.size()), 41 + thread.maxQueueLength() + 1);
}

void TestTarnImageWriterThread::imagesSurviveAnImageServerOutage()
{
    // nginx stopped (SIGSTOP) for 15 s while images come at a steady rate: the writer
    // keeps them, sends them again when the server answers, and every image is stored
    // once.
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer cannot follow the start of nginx by a process with threads;
    // the retries' threading is covered by the stub server cases above.
    QSKIP("nginx cannot be started under the thread sanitizer");
#endif
    NginxWebDavServer server;
    if (NginxWebDavServer::executable().isEmpty())
        QSKIP("nginx with the DAV module is not installed");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(QDir(server.rootPath()).mkpath(QStringLiteral("db")));
    std::atomic<qint64> lost{0};
    TarnImageWriterThread thread(server.url(QStringLiteral("db/")));
    thread.setLossCounter(&lost);
    thread.start();
    constexpr int images = 200;
    constexpr int intervalMilliseconds = 100; // 20 s of images
    QElapsedTimer run;
    run.start();
    bool stopped = false;
    bool resumed = false;
    for (int i = 0; i < images; ++i) {
        // A new product every 40 images, so that some folders are first made in the outage.
        thread.enqueueImage(makeDefect(productA() + i / 40, i % 40));
        if (!stopped && run.elapsed() > 2000) {
            QCOMPARE(::kill(pid_t(server.processId()), SIGSTOP), 0);
            stopped = true;
        }
        if (stopped && !resumed && run.elapsed() > 17000) {
            QCOMPARE(::kill(pid_t(server.processId()), SIGCONT), 0);
            resumed = true;
        }
        QThread::msleep(intervalMilliseconds);
    }
    if (!resumed)
        ::kill(pid_t(server.processId()), SIGCONT);
    QTRY_COMPARE_WITH_TIMEOUT(thread.queuedImages(), 0, 60000);
    thread.stop();

    QCOMPARE(lost.load(), qint64(0));
    QStringList stored;
    QDirIterator files(server.rootPath() + QStringLiteral("/db"), {QStringLiteral("*.png")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        stored.append(files.next());
    QCOMPARE(stored.size(), images);
    QCOMPARE(int(QSet<QString>(stored.begin(), stored.end()).size()), images);
    for (int i = 0; i < images; ++i) {
        const TarnImageObservation defect = makeDefect(productA() + i / 40, i % 40);
        QVERIFY2(stored.contains(server.rootPath() + QStringLiteral("/db/") + defect.relativeFileName()),
                 qPrintable(defect.relativeFileName()));
    }
}

void TestTarnImageWriterThread::burstWaitsForRoomOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("waitForRoom");
    QTest::newRow("the line waits for the store") << true;
    QTest::newRow("real time: a full queue refuses") << false;
}

void TestTarnImageWriterThread::burstWaitsForRoomOnlyWhenAsked()
{
    // Sixty images at once to a server that takes 20 ms for each.
    QFETCH(bool, waitForRoom);
    StubHttpServer server(StubHttpServer::Answer::reply(201, 20));
    std::atomic<qint64> lost{0};
    TarnImageWriterThread thread(server.url(QStringLiteral("db/")));
    thread.setLossCounter(&lost);
    thread.setWaitForRoom(waitForRoom);
    Jiv::LogCapture log;
    thread.start();
    constexpr int images = 60;
    for (int i = 0; i < images; ++i) {
        thread.enqueueImage(makeDefect(productA(), i));
        QVERIFY(thread.queuedImages() <= thread.maxQueueLength() + 1);
    }
    thread.stop();
    int puts = 0;
    for (const StubHttpServer::Request& request : server.requests())
        puts += request.method == "PUT" ? 1 : 0;
    if (waitForRoom) {
        QCOMPARE(lost.load(), qint64(0));
        QCOMPARE(puts, images);
        QCOMPARE(baseMessages(log), QStringList());
    } else {
        QVERIFY2(lost.load() > 0, qPrintable(QString::number(lost.load())));
        QCOMPARE(puts + lost.load(), qint64(images));
        QVERIFY(baseMessages(log).contains(QStringLiteral("Too many images in write queue.")));
    }
}

void TestTarnImageWriterThread::waitingImageIsLetGoWhenTheServerGoesOut()
{
    // The queue is full behind a transfer that never ends: the next image waits, and is
    // kept within the outage's bound as soon as the server counts as out, long before
    // a stalled worker would let it go.
    TestClock clock;
    StubHttpServer server(StubHttpServer::Answer::never());
    std::atomic<qint64> lost{0};
    TarnImageWriterThread thread(server.url(QStringLiteral("db/")));
    thread.setLossCounter(&lost);
    thread.setWaitForRoom(true);
    thread.enqueueImage(makeDefect(productA(), 0));
    thread.start();
    QVERIFY(server.waitForRequests(1, 10000));
    for (int i = 1; i <= thread.maxQueueLength(); ++i)
        thread.enqueueImage(makeDefect(productA(), i));
    QCOMPARE(thread.queuedImages(), thread.maxQueueLength() + 1);
    std::atomic<bool> queued{false};
    QElapsedTimer waited;
    waited.start();
    std::thread producer([&] {
        thread.enqueueImage(makeDefect(productA(), 99));
        queued = true;
    });
    QTest::qWait(200);
    QVERIFY(!queued);
    clock.advanceMilliseconds(TarnImageWriterThread::slowTransferMilliseconds + 1);
    QTRY_VERIFY(queued.load());
    producer.join();
    QVERIFY2(waited.elapsed() < TarnImageWriterThread::stalledWorkerMilliseconds, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(thread.queuedImages(), thread.maxQueueLength() + 2);
    QCOMPARE(lost.load(), qint64(0));
    std::thread deadline([&] {
        QThread::msleep(100);
        clock.advanceMilliseconds(TarnImageWriterThread::drainMilliseconds);
    });
    thread.stop();
    deadline.join();
}

QTEST_GUILESS_MAIN(TestTarnImageWriterThread)
#include "tst_tarnimagewriterthread.moc"
