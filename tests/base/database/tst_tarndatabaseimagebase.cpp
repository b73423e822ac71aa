// The image server address that the database writer derives from its database URI: it
// must be an HTTP URL that names the database's host and, as its first path segment, the
// database, whatever characters the host or the name carry. No server is needed: the
// address is made while the connection is attempted, and port 1 refuses at once.
#include "base/database/tarndatabasewriter.h"

#include <QTest>
#include <QUrl>

class TestTarnDatabaseImageBase : public QObject
{
    Q_OBJECT

private slots:
    void baseNamesHostAndDatabase_data();
    void baseNamesHostAndDatabase();
};

void TestTarnDatabaseImageBase::baseNamesHostAndDatabase_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path"); // decoded

    QTest::newRow("plain host and name") << "psql://postgres@127.0.0.1:1/results"
                                         << "http://127.0.0.1:3143/results/" << "127.0.0.1" << "/results/";
    QTest::newRow("IPv6 host") << "psql://postgres@[::1]:1/results" << "http://[::1]:3143/results/" << "::1"
                               << "/results/";
    QTest::newRow("space in the name") << "psql://postgres@127.0.0.1:1/line%201"
                                       << "http://127.0.0.1:3143/line%201/" << "127.0.0.1" << "/line 1/";
    QTest::newRow("percent sign in the name") << "psql://postgres@127.0.0.1:1/a%252b"
                                              << "http://127.0.0.1:3143/a%252b/" << "127.0.0.1" << "/a%2b/";
    QTest::newRow("slash in the name") << "psql://postgres@127.0.0.1:1/a%2Fb" << "http://127.0.0.1:3143/a%2Fb/"
                                       << "127.0.0.1" << "/a/b/";
}

void TestTarnDatabaseImageBase::baseNamesHostAndDatabase()
{
    QFETCH(QString, uri);
    QFETCH(QString, host);
    QFETCH(QString, path);
    TarnDatabaseWriter writer;
    writer.setDatabaseUri(uri);
    QVERIFY(!writer.openConnection());
    const QString base = writer.imageBaseUrl();
    QTEST(base, "url");
    // What the image writer's HTTP client will take apart again.
    const QUrl url(base, QUrl::StrictMode);
    QVERIFY2(url.isValid(), qPrintable(url.errorString()));
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    QCOMPARE(url.host(), host);
    QCOMPARE(url.port(), 3143);
    QCOMPARE(url.path(QUrl::FullyDecoded), path);
}

QTEST_GUILESS_MAIN(TestTarnDatabaseImageBase)
#include "tst_tarndatabaseimagebase.moc"
