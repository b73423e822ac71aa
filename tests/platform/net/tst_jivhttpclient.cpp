// The HTTP client: why a request got no answer, how it reads the answers a server may
// give (and goes on with the next request after each), connections kept between
// requests, and proxies taken from the environment.
#include "platform/net/jivhttpclient.h"

#include "platform/net/jivprogresscontroller.h"
#include "tests/support/fullbacklogport.h"
#include "tests/support/nginxwebdavserver.h"
#include "tests/support/stubhttpserver.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

class Refusing : public JivProgressController
{
public:
    bool canContinue(double) const override { return !refuse; }
    // Starts as true, so a controller that is merely handed over cancels the request at once. A
    // case that wants the request to get under way has to clear it first.
    std::atomic<bool> refuse{true};
};

// Sets an environment variable for the life of the object.
class ScopedEnvironment
{
public:
    // The old value is taken in the initialisers, before the body overwrites it. qgetenv gives an
    // empty array both for an unset variable and for an empty one, so whether it was set is kept
    // separately.
    ScopedEnvironment(const char* name, const QByteArray& value)
        : _name(name), _old(qgetenv(name)), _had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    // A variable that was not there before is removed again rather than left behind empty.
    ~ScopedEnvironment()
    {
        if (_had)
            qputenv(_name, _old);
        else
            qunsetenv(_name);
    }

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object; string literals do.
    const char* _name;
    QByteArray _old;
    bool _had;
};

} // namespace

class TestJivHttpClient : public QObject
{
    Q_OBJECT

private slots:
    void clientTellsWhyNoResponseCame_data();
    void clientTellsWhyNoResponseCame();
    void clientReadsTheAnswer_data();
    void clientReadsTheAnswer();
    void transientFailures_data();
    void transientFailures();
    void connectionIsKeptBetweenRequests();
    void proxiesComeFromTheEnvironment();
};

// The kind selects the set-up made in the test body. The "300 ms" in the expected texts comes from
// the time-outs set there, so both have to change together.
void TestJivHttpClient::clientTellsWhyNoResponseCame_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("connect time-out") << QStringLiteral("backlog") << QStringLiteral("no connection within 300 ms");
    QTest::newRow("response time-out") << QStringLiteral("hang") << QStringLiteral("no response within 300 ms");
    QTest::newRow("controller says stop") << QStringLiteral("cancel") << QStringLiteral("cancelled");
    // The owner's deadline ends a wait for an answer long before the time-out would.
    QTest::newRow("controller stops a request in flight") << QStringLiteral("cancel in flight")
                                                          << QStringLiteral("cancelled");
    QTest::newRow("not an HTTP address") << QStringLiteral("ftp") << QStringLiteral("not an HTTP address");
}

void TestJivHttpClient::clientTellsWhyNoResponseCame()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    FullBacklogPort backlog;
    // Accepts a request and leaves it unanswered. That is all the "hang" row needs, so it has no
    // branch of its own below.
    StubHttpServer stub(StubHttpServer::Answer::never());
    // Declared before the client, which is given a pointer to it, so that it is destroyed after
    // the client.
    Refusing refusing;
    JivHttpClient client;
    client.setConnectTimeout(300);
    client.setResponseTimeout(300);
    QString uri = stub.url(QStringLiteral("x"));
    if (kind == QLatin1String("backlog"))
        uri = QStringLiteral("http://127.0.0.1:%1/x").arg(backlog.port());
    else if (kind == QLatin1String("cancel"))
        client.setController(&refusing);
    else if (kind == QLatin1String("ftp"))
        uri = QStringLiteral("ftp://127.0.0.1/x");
    // Stays without a thread in the other rows, which is why the join further down asks joinable()
    // first.
    std::thread owner;
    if (kind == QLatin1String("cancel in flight")) {
        // Has to be cleared before the send: if the controller refused from the start, the request
        // would never reach the stub and this row would repeat the plain "cancel" one.
        refusing.refuse = false;
        client.setController(&refusing);
        // Far longer than the wait for the owner, so that the controller ends the request. With
        // 300 ms left in place the error could be the time-out's text instead.
        client.setResponseTimeout(60000);
        owner = std::thread([&] {
            // The refusal comes only once the stub has seen the request, which puts it in the wait
            // for the answer. The result of the wait is not looked at, so the flag is set and the
            // send ends even if no request arrives.
            stub.waitForRequests(1, 30000);
            refusing.refuse = true;
        });
    }
    const JivHttpClient::Response response = client.send("PUT", uri, JivMimeHeader(), QByteArray("body"));
    // Joined ahead of the checks, because a failing QVERIFY returns from the function and
    // destroying a joinable std::thread terminates the program.
    if (owner.joinable())
        owner.join();
    QVERIFY(!response.received);
    QCOMPARE(response.error, error);
}

void TestJivHttpClient::clientReadsTheAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status"); // 0: no response
    QTest::addColumn<QString>("error");
    // None of these asks to close the connection, and the server closes it all the same:
    // the next request must notice and take a new one.
    QTest::newRow("body of the announced length")
        << QByteArray("HTTP/1.1 201 Created\r\nContent-Length: 5\r\n\r\nhello") << 201 << QString();
    // The 100 is only provisional: the client must read on past its blank line and report the 204.
    QTest::newRow("interim answer first")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n") << 204 << QString();
    // The chunk size 5 covers "hello", and the chunk of size 0 ends the body.
    QTest::newRow("chunked body") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
                                  << 200 << QString();
    // Only the first two bytes, "HT", belong to the body. The rest looks like another answer, and
    // the second request must not take it for its own: it expects 201, not 500.
    QTest::newRow("body longer than announced")
        << QByteArray("HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nHTTP/1.1 500 Stale\r\n\r\n") << 201 << QString();
    // With neither a length nor chunks, the closing of the connection marks the end of the body.
    QTest::newRow("old version, no length") << QByteArray("HTTP/1.0 200 OK\r\n\r\nbody") << 200 << QString();
    // The redirect is handed to the caller as it is. Following it would add a request and break
    // the count of two in the test.
    QTest::newRow("redirect") << QByteArray("HTTP/1.1 301 Moved\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n")
                              << 301 << QString();
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << 0 << QStringLiteral("not an HTTP response");
    QTest::newRow("status without digits") << QByteArray("HTTP/1.1 abc Bad\r\n\r\n") << 0
                                           << QStringLiteral("not an HTTP response");
    // The status digits are already there, but without the blank line that ends the header this
    // still counts as no response.
    QTest::newRow("header cut short") << QByteArray("HTTP/1.1 201 Cre") << 0
                                      << QStringLiteral("connection closed within the response header");
    // 200000 bytes without a line end: the client has to give up on the size of the header instead
    // of collecting it without bound.
    QTest::newRow("endless header") << QByteArray("HTTP/1.1 200 OK\r\nX-Filler: ") + QByteArray(200000, 'a') << 0
                                    << QStringLiteral("response header too long");
}

void TestJivHttpClient::clientReadsTheAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QString, error);
    StubHttpServer stub(StubHttpServer::Answer::reply(201));
    // The scripted answer serves the first request; after it the stub falls back to its standing
    // 201, which the second request expects.
    stub.script({StubHttpServer::Answer::bytes(answer)});
    JivHttpClient client;
    client.setConnectTimeout(5000);
    client.setResponseTimeout(5000);
    const JivHttpClient::Response first = client.send("PUT", stub.url(QStringLiteral("a.png")), JivMimeHeader(), "png");
    // A status of 0 in the table means that nothing usable came, and the response itself must then
    // also hold status 0.
    QCOMPARE(first.received, status != 0);
    QCOMPARE(first.status, status);
    if (status == 0)
        QCOMPARE(first.error, error);
    const JivHttpClient::Response second = client.send("PUT", stub.url(QStringLiteral("b.png")), JivMimeHeader(), "png");
    QVERIFY2(second.received, qPrintable(second.error));
    QCOMPARE(second.status, 201);
    // Exactly two: neither a silent repeat nor a followed redirect may reach the stub.
    QCOMPARE(stub.requests().size(), 2);
    QCOMPARE(stub.requests().at(1).path, QByteArray("/b.png"));
    QCOMPARE(stub.requests().at(1).headerValue("Host"), QStringLiteral("127.0.0.1:%1").arg(stub.port()).toLatin1());
    QCOMPARE(stub.requests().at(1).body, QByteArray("png"));
}

// Transient means worth sending again. Server errors and missing answers are; a 4xx answer, a
// success, a cancelled request or a peer that does not speak HTTP is not, so a lack of response
// alone does not decide it.
void TestJivHttpClient::transientFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("transient");
    QTest::newRow("refused") << QStringLiteral("closed") << true;
    QTest::newRow("no answer") << QStringLiteral("hang") << true;
    QTest::newRow("503") << QStringLiteral("503") << true;
    QTest::newRow("500") << QStringLiteral("500") << true;
    QTest::newRow("404") << QStringLiteral("404") << false;
    QTest::newRow("409") << QStringLiteral("409") << false;
    QTest::newRow("201") << QStringLiteral("201") << false;
    QTest::newRow("cancelled") << QStringLiteral("cancel") << false;
    QTest::newRow("not HTTP") << QStringLiteral("ssh") << false;
}

void TestJivHttpClient::transientFailures()
{
    // What an image store sends again later and what it gives up.
    QFETCH(QString, kind);
    QFETCH(bool, transient);
    // toInt() gives 0 for a word, so "closed" and "cancel" get a stub that would answer 201, while
    // "503" gets one that answers 503.
    StubHttpServer stub(kind == QLatin1String("hang") ? StubHttpServer::Answer::never()
                        : kind == QLatin1String("ssh") ? StubHttpServer::Answer::bytes("SSH-2.0-OpenSSH\r\n\r\n")
                                                       : StubHttpServer::Answer::reply(kind.toInt() > 0 ? kind.toInt() : 201));
    Refusing refusing;
    JivHttpClient client;
    client.setResponseTimeout(300);
    if (kind == QLatin1String("cancel"))
        client.setController(&refusing);
    const QString uri = kind == QLatin1String("closed")
                            ? QStringLiteral("http://127.0.0.1:%1/x").arg(FullBacklogPort::closedPort())
                            : stub.url(QStringLiteral("x"));
    const JivHttpClient::Response response = client.send("PUT", uri, JivMimeHeader(), "png");
    QCOMPARE(response.isTransient(), transient);
}

void TestJivHttpClient::connectionIsKeptBetweenRequests()
{
    NginxWebDavServer server;
    if (NginxWebDavServer::executable().isEmpty())
        QSKIP("nginx with the DAV module is not installed");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    JivHttpClient client;
    // The trailing slash matters, as nginx creates collections only for such addresses. The second
    // MKCOL meets the existing collection and gets 405, an error answer that must not cost the
    // connection.
    QCOMPARE(client.send("MKCOL", server.url(QStringLiteral("db/"))).status, 201);
    QCOMPARE(client.send("MKCOL", server.url(QStringLiteral("db/"))).status, 405);
    // Each body has its own length, 1000 to 1004 bytes, so the size alone tells the files apart in
    // the checks below.
    for (int i = 0; i < 5; ++i) {
        const JivHttpClient::Response put =
            client.send("PUT", server.url(QStringLiteral("db/%1.png").arg(i)), JivMimeHeader(), QByteArray(1000 + i, 'p'));
        QVERIFY2(put.ok(), qPrintable(put.error));
        QCOMPARE(put.status, 201);
    }
    // Looks at the disk, not at the answer: the last file, with i = 4, must have arrived with all
    // its 1004 bytes.
    QCOMPARE(QFile(server.rootPath() + QStringLiteral("/db/4.png")).size(), 1004);
    // The full 1003 bytes are expected back from the GET, so 0 must not be taken as "keep
    // nothing".
    client.setMaxBodyBytes(0);
    const JivHttpClient::Response get = client.send("GET", server.url(QStringLiteral("db/3.png")));
    QCOMPARE(get.body, QByteArray(1003, 'p'));
    QCOMPARE(client.send("DELETE", server.url(QStringLiteral("db/"))).status, 204);
    // Eight requests, one connection.
    QCOMPARE(client.connectionsMade(), qint64(1));
}

void TestJivHttpClient::proxiesComeFromTheEnvironment()
{
    // The two servers answer with different statuses, so 204 or 201 shows which of them a request
    // reached.
    StubHttpServer proxy(StubHttpServer::Answer::reply(204));
    StubHttpServer direct(StubHttpServer::Answer::reply(201));
    // Set before the client is built, so the test does not depend on when the client reads the
    // environment.
    const ScopedEnvironment httpProxy("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toLatin1());
    // Replaces any list set on the machine that runs the test, which could otherwise lead the
    // first request past the proxy.
    const ScopedEnvironment noProxy("no_proxy", "");
    JivHttpClient client;
    // A name the proxy resolves (it is never looked up here) goes to the proxy...
    const JivHttpClient::Response proxied = client.send("PUT", QStringLiteral("http://images.invalid/db/1.png"), {}, "png");
    QCOMPARE(proxied.status, 204);
    QCOMPARE(proxy.requests().size(), 1);
    // A proxy is sent the whole address in the request line, not just the path, as it has to know
    // the host to go on to.
    QCOMPARE(proxy.requests().first().path, QByteArray("http://images.invalid/db/1.png"));
    // ...a loopback address never does.
    QCOMPARE(client.send("PUT", direct.url(QStringLiteral("db/1.png")), {}, "png").status, 201);
    // Still the one request from before, so the loopback request did not pass through the proxy.
    QCOMPARE(proxy.requests().size(), 1);
    QCOMPARE(direct.requests().size(), 1);
}

QTEST_GUILESS_MAIN(TestJivHttpClient)
#include "tst_jivhttpclient.moc"
