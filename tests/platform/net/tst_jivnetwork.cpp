// Reading whole files from local paths, "file://" addresses and a small HTTP server on the
// loopback interface (run in its own thread, as the read blocks the test's thread).

#include "platform/core/jivexception.h"
#include "platform/net/jivmimeheader.h"
#include "platform/net/jivnetwork.h"
#include "platform/net/jivprogresscontroller.h"

#include <QBuffer>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <future>
#include <thread>

namespace {

// Serves a fixed number of connections, one request each, with the answer chosen by path.
class LoopbackServer
{
public:
    // Returns only when the server listens, so url() is usable at once. The future is taken before
    // the promise moves into the thread, and the lambda is mutable because serve() needs a
    // non-const promise.
    explicit LoopbackServer(int connections)
    {
        std::promise<quint16> port;
        _port = port.get_future();
        _thread = std::thread([this, connections, p = std::move(port)]() mutable { serve(connections, p); });
        _portNumber = _port.get();
    }
    // Waits for serve() to end, which happens after the given number of connections or after 10
    // seconds without a new one. A test that makes fewer requests than it announced is therefore
    // held up here.
    ~LoopbackServer() { _thread.join(); }

    QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(_portNumber).arg(QLatin1String(path)); }
    QByteArray lastRequest() const { return _lastRequest; }

private:
    void serve(int connections, std::promise<quint16>& port)
    {
        // Created inside the thread that uses it, as Qt's socket objects belong to the thread they
        // are made in. The blocking waitFor calls take the place of an event loop.
        QTcpServer server;
        // No port is given, so the system picks a free one. It is known only after listen(), hence
        // the promise is fulfilled afterwards.
        server.listen(QHostAddress::LocalHost);
        port.set_value(server.serverPort());
        for (int i = 0; i < connections; ++i) {
            if (!server.waitForNewConnection(10000))
                return;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            QByteArray request;
            // Reads up to the blank line that ends the header, or until 5 seconds pass without
            // data. A body would not be waited for; the requests here are plain reads.
            while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(5000))
                request += socket->readAll();
            // Stored before the answer goes out, so a caller that has its answer finds the request
            // that led to it. The next connection overwrites it.
            _lastRequest = request;
            // "GET /ok HTTP/1.1" splits into three parts, of which the second is the path. value()
            // gives an empty array when there is no second part, and the connection is then closed
            // unanswered.
            const QByteArray path = request.split(' ').value(1);
            answer(*socket, path, request);
            socket->waitForBytesWritten(5000);
            socket->disconnectFromHost();
            // waitForDisconnected() must not be called on a socket that is already unconnected,
            // and disconnectFromHost() may have got that far by itself.
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(2000);
        }
    }

    static void answer(QTcpSocket& socket, const QByteArray& path, const QByteArray& request)
    {
        if (path == "/ok") {
            socket.write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Store: one\r\n\r\nhello");
        } else if (path == "/chunked") {
            // The first chunk carries an extension, ";x=1", that the reader has to skip. Its 4
            // bytes and the 3 of the next chunk make "abcdefg".
            socket.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=1\r\nabcd\r\n3\r\nefg\r\n0\r\n\r\n");
        } else if (path == "/until-close") {
            socket.write("HTTP/1.0 200 OK\r\n\r\nall of it");
        } else if (path == "/missing") {
            socket.write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        } else if (path == "/big") {
            // Announces 3000000 bytes and sends none, so the reader has to refuse on the strength
            // of the header.
            socket.write("HTTP/1.1 200 OK\r\nContent-Length: 3000000\r\n\r\n");
        } else if (path == "/big-chunk") {
            // The size is hexadecimal, 2^48 - 1 bytes, and no data follows: the limit has to be
            // checked against the announced size before anything is read or reserved for it.
            socket.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFF\r\n");
        } else if (path.startsWith("/echo")) {
            // Sends the request back as the body, so a test can examine the bytes that went over
            // the wire.
            socket.write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(request.size()) + "\r\n\r\n" + request);
        } else if (path == "/not-http") {
            socket.write("SSH-2.0-OpenSSH\r\n");
        } else if (path == "/silent") {
            socket.waitForReadyRead(7000); // says nothing until the client gives up
        }
    }

    std::thread _thread;
    std::future<quint16> _port;
    quint16 _portNumber = 0;
    QByteArray _lastRequest;
};

class StopAfter : public JivProgressController
{
public:
    // The first call counts to 1 and allows the read to go on; the second counts to 2 and stops
    // it. The counter is mutable because the interface makes this method const.
    bool canContinue(double) const override { return ++calls < 2; }
    mutable int calls = 0;
};

// Expects the read to throw a JivException whose message names both the address and the given
// part. The test macros return only from this helper, so after a failure the calling test still
// goes on to its next line.
void expectFailure(const QString& address, const QString& part, qint64 maxBytes = JivNetwork::defaultMaxBytes)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    try {
        JivNetwork::readFile(address, &buffer, maxBytes);
        QFAIL("no exception");
    } catch (const JivException& e) {
        QVERIFY2(e.message().contains(address), qPrintable(e.message()));
        QVERIFY2(e.message().contains(part), qPrintable(e.message()));
    }
    // A failed read must leave the device untouched, also when the failure is a limit that shows
    // up only while the content is being looked at.
    QVERIFY(bytes.isEmpty());
}

} // namespace

class TestJivNetwork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void localFiles_data();
    void localFiles();
    void localFailures();
    void limit();
    void httpBodies_data();
    void httpBodies();
    void httpHeaders();
    void httpFailures();
    void httpTimeout();
    void refusedConnectionIsRetried();
    void controllerCanStop();

private:
    QTemporaryDir _dir;
    QString _file;
};

// Runs once before the tests and makes the file the local ones share: 100000 bytes plus "end",
// 100003 in all. The marker at the end shows whether the last bytes arrive. Leaving the function
// closes the file and so flushes it.
void TestJivNetwork::initTestCase()
{
    QVERIFY(_dir.isValid());
    _file = _dir.filePath(QStringLiteral("picture.png"));
    QFile file(_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100000, 'x') + "end");
}

void TestJivNetwork::localFiles_data()
{
    // Holds what is put before the path of the shared file, not a whole address; the relative row
    // is replaced altogether in the test.
    QTest::addColumn<QString>("address");
    QTest::newRow("path") << QString();
    QTest::newRow("file://") << QStringLiteral("file://");
    QTest::newRow("file:// relative") << QStringLiteral("file://relative");
}

void TestJivNetwork::localFiles()
{
    QFETCH(QString, address);
    if (address == QLatin1String("file://relative")) {
        // A relative address is resolved against the current folder. The change holds for the
        // whole process, which later tests do not notice as they use absolute paths.
        QDir::setCurrent(_dir.path());
        address = QStringLiteral("file://picture.png");
    } else {
        address += _file;
    }
    const QByteArray bytes = JivNetwork::readFile(address);
    QCOMPARE(bytes.size(), 100003);
    QVERIFY(bytes.endsWith("end"));
    QByteArray stored;
    QBuffer device(&stored);
    device.open(QIODevice::WriteOnly);
    // The form that writes to a device returns the number of bytes and must deliver the same
    // content as the form that returns them.
    QCOMPARE(JivNetwork::readFile(address, &device), qint64(100003));
    QCOMPARE(stored, bytes);
}

void TestJivNetwork::localFailures()
{
    expectFailure(_dir.filePath(QStringLiteral("missing.png")), QStringLiteral("Could not open"));
    expectFailure(QStringLiteral("file://") + _dir.filePath(QStringLiteral("missing.png")), QStringLiteral("Could not open"));
    expectFailure(_dir.path(), QStringLiteral("folder"));
    expectFailure(QStringLiteral("ftp://host/data/reports/x"), QStringLiteral("not supported"));
    // A missing device is reported as an exception, even though the file itself can be read.
    QVERIFY_THROWS_EXCEPTION(JivException, JivNetwork::readFile(_file, nullptr));
}

void TestJivNetwork::limit()
{
    // Larger than the limit fails as a whole; 0 means no limit.
    expectFailure(_file, QStringLiteral("larger than 1000 bytes"), 1000);
    QCOMPARE(JivNetwork::readFile(_file, 0).size(), 100003);
    // The limit is inclusive: a file of exactly 100003 bytes passes.
    QCOMPARE(JivNetwork::readFile(_file, qint64(100003)).size(), 100003);
}

void TestJivNetwork::httpBodies_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("length") << QByteArray("/ok") << QByteArray("hello");
    QTest::newRow("chunked") << QByteArray("/chunked") << QByteArray("abcdefg");
    QTest::newRow("until close") << QByteArray("/until-close") << QByteArray("all of it");
}

void TestJivNetwork::httpBodies()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    LoopbackServer server(1);
    QCOMPARE(JivNetwork::readFile(server.url(path.constData())), body);
}

void TestJivNetwork::httpHeaders()
{
    // Two connections, for "/ok" and "/echo". The read with the broken header goes to another
    // address and must not be counted here, or the destructor would wait for it.
    LoopbackServer server(2);
    JivMimeHeader request;
    request.setValue(QStringLiteral("X-Client"), QStringLiteral("qualon"));
    JivMimeHeader response;
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    JivNetwork::readFile(server.url("/ok"), &device, 100, nullptr, request, &response);
    QCOMPARE(bytes, QByteArray("hello"));
    // Header names are matched without regard to case: the server sent "X-Store".
    QCOMPARE(response.value(QStringLiteral("x-store")), QStringLiteral("one"));
    // These checks come before the second read, which replaces the stored request.
    QVERIFY(server.lastRequest().startsWith("GET /ok HTTP/1.1\r\n"));
    QVERIFY(server.lastRequest().contains("\r\nX-Client: qualon\r\n"));
    QVERIFY(server.lastRequest().contains(QStringLiteral("\r\nHost: 127.0.0.1:%1\r\n").arg(QUrl(server.url("/")).port()).toLatin1()));
    // A path with a line break is sent encoded, never as a second header line.
    const QByteArray echoed = JivNetwork::readFile(server.url("/echo\r\nX-Evil: 1"));
    // The carriage return, line feed and space become %0D, %0A and %20, so the whole text stays
    // within the request line. The server still recognises it, as it compares only the start of
    // the path with "/echo".
    QVERIFY(echoed.startsWith("GET /echo%0D%0AX-Evil:%201 HTTP/1.1\r\n"));
    QVERIFY(!echoed.contains("\r\nX-Evil"));

    JivMimeHeader injected;
    // Written out as it is, this value would end its line and start a header of its own, so the
    // read has to throw.
    injected.setValue(QStringLiteral("X-A"), QStringLiteral("1\r\nX-Evil: 1"));
    QBuffer other;
    other.open(QIODevice::WriteOnly);
    QVERIFY_THROWS_EXCEPTION(JivException, JivNetwork::readFile(QStringLiteral("http://127.0.0.1:1/"), &other, 10, nullptr, injected));
}

void TestJivNetwork::httpFailures()
{
    // One connection for each of the four reads below.
    LoopbackServer server(4);
    expectFailure(server.url("/missing"), QStringLiteral("404"));
    expectFailure(server.url("/big"), QStringLiteral("larger than"));
    expectFailure(server.url("/big-chunk"), QStringLiteral("larger than"));
    expectFailure(server.url("/not-http"), QStringLiteral("not HTTP"));
}

void TestJivNetwork::httpTimeout()
{
    LoopbackServer server(1);
    // The server holds the connection open without a word for up to 7 seconds, so the reader's own
    // time-out has to come first; a closed connection would give a different failure.
    expectFailure(server.url("/silent"), QStringLiteral("in time"));
}

void TestJivNetwork::refusedConnectionIsRetried()
{
    // Nothing listens on the port of a server that has finished.
    QString address;
    {
        LoopbackServer server(1);
        address = server.url("/ok");
        // Uses up the server's only connection, so its thread ends, the listening socket closes
        // and the destructor returns without its 10-second wait. It also shows that the address
        // worked before.
        JivNetwork::readFile(address);
    }
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    // The exception has to come through to the caller once the repeated attempts are used up.
    QVERIFY_THROWS_EXCEPTION(JivException, JivNetwork::readFile(address, &device, 100, nullptr, JivMimeHeader(), nullptr, 3));
}

void TestJivNetwork::controllerCanStop()
{
    StopAfter controller;
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    try {
        // No size limit, so only the controller can end the read. The file is long enough for it
        // to be asked a second time.
        JivNetwork::readFile(_file, &device, 0, &controller);
        QFAIL("no exception");
    } catch (const JivException& e) {
        QVERIFY(e.message().contains(QStringLiteral("cancelled")));
    }
    // After the refusal the reader must not ask again: one call that allowed it, one that stopped
    // it.
    QCOMPARE(controller.calls, 2);
}

QTEST_GUILESS_MAIN(TestJivNetwork)
#include "tst_jivnetwork.moc"
