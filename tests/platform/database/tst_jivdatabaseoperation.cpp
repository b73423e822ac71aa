// The database operation against a real PostgreSQL server (America/New_York, the test
// in Europe/Helsinki) and SQLite files: what createDatabase() gets from the URI, the
// UTC session, one connection in one thread for every caller, the messages of failed
// openings (never with the password), failed statements, the reconnection after a
// server restart, URI changes and the connections a host registers by name.
#include "platform/database/jivdatabaseoperation.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "tests/support/postgrestestserver.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Parts
{
    QString scheme;
    QString user;
    QString password;
    QString host;
    int port = 0;
    QString database;
};

class DatabaseProbe : public JivDatabaseOperation
{
    Q_OBJECT
public:
    void process() override {}

    // The first column of the first row of a statement, run in the database thread.
    QVariant scalar(const QString& sql)
    {
        QVariant value;
        runInDatabaseThread([&] {
            if (!isConnected() && !openConnection())
                return;
            QSqlQuery query(db());
            if (exec(query, sql) && query.next())
                value = query.value(0);
        });
        return value;
    }

    bool statement(const QString& sql)
    {
        bool ok = false;
        runInDatabaseThread([&] {
            if (!isConnected() && !openConnection())
                return;
            QSqlQuery query(db());
            ok = exec(query, sql);
        });
        return ok;
    }

    QList<Parts> calls; // written in the database thread while the caller waits

protected:
    QSqlDatabase createDatabase(const QString& scheme, const QString& user, const QString& password,
                                const QString& host, int port, const QString& database) override
    {
        calls.append({scheme, user, password, host, port, database});
        return JivDatabaseOperation::createDatabase(scheme, user, password, host, port, database);
    }
};

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // free again once the probe is gone
}

} // namespace

class TestJivDatabaseOperation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void createDatabaseGetsTheUriParts_data();
    void createDatabaseGetsTheUriParts();
    void sessionRunsInUtc();
    void everyCallerUsesTheOneConnection();
    void openFailures_data();
    void openFailures();
    void failedStatements();
    void reconnectsAfterRestart_data();
    void reconnectsAfterRestart();
    void serverAwayAndBack();
    void uriChangeReconnects();
    void namedConnections_data();
    void namedConnections();
    void destructionClosesTheConnection();

private:
    QString uri(const QString& database) const { return _server.uri(database); }
    int backends(const QString& database);

    PostgresTestServer _server;
};

void TestJivDatabaseOperation::initTestCase()
{
    if (!PostgresTestServer::isAvailable())
        QSKIP("PostgreSQL 15 server binaries are not installed");
    QVERIFY2(_server.start(), qPrintable(_server.errorString()));
    for (const char* name : {"tarn", "first", "second", "threads", "restart", "closing"})
        QVERIFY2(_server.createDatabase(QString::fromLatin1(name)), qPrintable(_server.errorString()));
}

void TestJivDatabaseOperation::cleanup()
{
    if (!_server.isRunning())
        QVERIFY2(_server.start(), qPrintable(_server.errorString()));
}

int TestJivDatabaseOperation::backends(const QString& database)
{
    QString output;
    if (!_server.runSql(QStringLiteral("postgres"),
                        QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1'").arg(database),
                        &output))
        return -1;
    return output.trimmed().toInt();
}

void TestJivDatabaseOperation::createDatabaseGetsTheUriParts_data()
{
    QTest::addColumn<QString>("uri"); // %1: the server's port
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");

    QTest::newRow("all parts") << "psql://postgres@127.0.0.1:%1/first" << "postgres" << "" << -2 << "first";
    QTest::newRow("no path: tarn") << "psql://postgres@127.0.0.1:%1" << "postgres" << "" << -2 << "tarn";
    QTest::newRow("decoded password") << "psql://postgres:p%40ss%3Aword@127.0.0.1:%1/" << "postgres" << "p@ss:word" << -2
                                      << "tarn";
}

void TestJivDatabaseOperation::createDatabaseGetsTheUriParts()
{
    QFETCH(QString, uri);
    QFETCH(int, port);
    DatabaseProbe probe;
    probe.setDatabaseUri(uri.arg(_server.port()));
    QVERIFY(probe.openConnection());
    QVERIFY(probe.isConnected());
    QCOMPARE(probe.calls.size(), 1);
    const Parts parts = probe.calls.first();
    QCOMPARE(parts.scheme, QStringLiteral("psql"));
    QTEST(parts.user, "user");
    QTEST(parts.password, "password");
    QCOMPARE(parts.host, _server.host());
    QCOMPARE(parts.port, port == -2 ? int(_server.port()) : port);
    QTEST(parts.database, "database");
    QTEST(probe.scalar(QStringLiteral("SELECT current_database()")).toString(), "database");

    // Without a port the base takes the scheme's default; createDatabase() sees -1.
    DatabaseProbe defaultPort;
    defaultPort.setDatabaseUri(QStringLiteral("psql://postgres@127.0.0.1/first"));
    defaultPort.openConnection();
    QCOMPARE(defaultPort.calls.size(), 1);
    QCOMPARE(defaultPort.calls.first().port, -1);
}

void TestJivDatabaseOperation::sessionRunsInUtc()
{
    DatabaseProbe probe;
    probe.setDatabaseUri(uri(QStringLiteral("first")));
    QCOMPARE(probe.scalar(QStringLiteral("SHOW TimeZone")).toString(), QStringLiteral("UTC"));
    QVERIFY(probe.statement(QStringLiteral("CREATE TABLE stamps (at timestamp(3) without time zone)")));

    // Qt binds a date-time as a literal with a zone; only a UTC session stores its UTC
    // wall clock in a column without one. 01:30 UTC is 03:30 in Helsinki, in the hour
    // that daylight saving time skips there, and 21:30 in New York.
    const QDateTime at(QDate(2024, 3, 31), QTime(1, 30, 0, 250), Qt::UTC);
    bool inserted = false;
    probe.runInDatabaseThread([&] {
        QSqlQuery query(probe.db());
        query.prepare(QStringLiteral("INSERT INTO stamps (at) VALUES (?)"));
        query.addBindValue(at);
        inserted = probe.exec(query);
    });
    QVERIFY(inserted);
    QString stored;
    QVERIFY(_server.runSql(QStringLiteral("first"), QStringLiteral("SELECT to_char(at, 'YYYYMMDDHH24MISSMS') FROM stamps"),
                           &stored));
    QCOMPARE(stored.trimmed(), QStringLiteral("20240331013000250"));
}

void TestJivDatabaseOperation::everyCallerUsesTheOneConnection()
{
    // Qt warns when a connection is used in a thread that did not make it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("thread"), QRegularExpression::CaseInsensitiveOption));
    DatabaseProbe probe;
    probe.setIgnoreErrors(true);
    probe.setDatabaseUri(uri(QStringLiteral("threads")));
    QVERIFY(probe.openConnection());
    const int backend = probe.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    QVERIFY(backend > 0);
    QVERIFY(probe.statement(QStringLiteral("CREATE TABLE calls (caller int, n int)")));

    std::vector<int> backendsSeen(6, 0);
    std::vector<QThread*> threadsSeen(6, nullptr);
    std::vector<std::thread> callers;
    for (int c = 0; c < 6; ++c) {
        callers.emplace_back([&, c] {
            for (int n = 0; n < 20; ++n) {
                probe.runInDatabaseThread([&, c, n] {
                    threadsSeen[size_t(c)] = QThread::currentThread();
                    QSqlQuery query(probe.db());
                    query.prepare(QStringLiteral("INSERT INTO calls (caller, n) VALUES (?, ?)"));
                    query.addBindValue(c);
                    query.addBindValue(n);
                    probe.exec(query);
                });
            }
            // The connection calls themselves go to the database thread too.
            if (probe.isConnected())
                backendsSeen[size_t(c)] = probe.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(backendsSeen[size_t(c)], backend);
        QCOMPARE(threadsSeen[size_t(c)], probe.databaseThread());
    }
    QVERIFY(probe.databaseThread() != QThread::currentThread());
    QCOMPARE(probe.scalar(QStringLiteral("SELECT count(*) FROM calls")).toInt(), 120);
    QCOMPARE(backends(QStringLiteral("threads")), 1);
}

void TestJivDatabaseOperation::openFailures_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("message");

    const QString malformed = QStringLiteral("Database uri has not been set or it is incorrectly formatted.");
    QTest::newRow("empty") << "" << malformed;
    QTest::newRow("malformed port") << "psql://postgres:s3cretpw@127.0.0.1:port/tarn" << malformed;
    QTest::newRow("no driver, scheme as written")
        << "NoSuchDb://postgres:s3cretpw@127.0.0.1/tarn" << "There is no database driver available for \"NoSuchDb\"";
    QTest::newRow("no such named connection") << "qt://NoSuchConnection" << "Cannot open database connection \"NoSuchConnection\"";
    QTest::newRow("nobody listens")
        << QStringLiteral("psql://postgres:s3cretpw@127.0.0.1:%1/tarn").arg(closedPort())
        << "Cannot open database connection to 127.0.0.1/tarn";
    QTest::newRow("no such database") << uri(QStringLiteral("missing")).replace(QLatin1String("postgres@"),
                                                                                 QLatin1String("postgres:s3cretpw@"))
                                      << "Cannot open database connection to 127.0.0.1/missing";
}

void TestJivDatabaseOperation::openFailures()
{
    QFETCH(QString, uri);
    QFETCH(QString, message);
    Jiv::LogCapture log;
    DatabaseProbe probe;
    probe.setDatabaseUri(uri);
    QVERIFY(!probe.openConnection());
    QVERIFY(!probe.isConnected());
    QVERIFY(!probe.db().isOpen());
    // Every later task tries again; the outage is reported once.
    QVERIFY(!probe.openConnection());
    QCOMPARE(log.count("Jiv", QtWarningMsg, message), 1);
    QCOMPARE(log.records().size(), 1);
    for (const Jiv::LogRecord& record : log.records())
        QVERIFY2(!record.text.contains(QLatin1String("s3cretpw")), qPrintable(record.text));
    // Nothing of the failed attempts stays registered.
    for (const QString& name : QSqlDatabase::connectionNames())
        QVERIFY2(!name.startsWith(QLatin1String("jivdatabase-")), qPrintable(name));
}

void TestJivDatabaseOperation::failedStatements()
{
    Jiv::LogCapture log;
    DatabaseProbe probe;
    probe.setDatabaseUri(uri(QStringLiteral("first")));
    QVERIFY(probe.openConnection());

    // Without the ignore-errors mode a failure is an exception in the caller's thread.
    QVERIFY_THROWS_EXCEPTION(JivExecutionException, probe.statement(QStringLiteral("SELECT * FROM nowhere")));
    QCOMPARE(log.count("Jiv", QtWarningMsg, QStringLiteral("Failed SQL query: SELECT * FROM nowhere")), 1);

    probe.setIgnoreErrors(true);
    QVERIFY(!probe.statement(QStringLiteral("SELECT * FROM nowhere")));
    QCOMPARE(log.count("Jiv", QtWarningMsg, QStringLiteral("Failed SQL query")), 1); // the same error again: not logged

    const QString longStatement = QStringLiteral("SELECT ") + QString(150, QLatin1Char('x'));
    QVERIFY(!probe.statement(longStatement));
    QCOMPARE(log.count("Jiv", QtWarningMsg, QStringLiteral("Failed SQL query: %1...\n").arg(longStatement.left(97))), 1);

    // A failed prepare is a failed statement too; the connection stays usable.
    bool ok = true;
    probe.runInDatabaseThread([&] {
        QSqlQuery query(probe.db());
        query.prepare(QStringLiteral("SELEKT ?"));
        query.addBindValue(1);
        ok = probe.exec(query);
    });
    QVERIFY(!ok);
    QVERIFY(probe.isConnected());
    QCOMPARE(probe.scalar(QStringLiteral("SELECT 41 + 1")).toInt(), 42);
}

void TestJivDatabaseOperation::reconnectsAfterRestart_data()
{
    QTest::addColumn<bool>("prepared");
    QTest::newRow("statement text") << false;
    QTest::newRow("prepared with bound values") << true;
}

void TestJivDatabaseOperation::reconnectsAfterRestart()
{
    QFETCH(bool, prepared);
    DatabaseProbe probe;
    probe.setIgnoreErrors(true);
    probe.setDatabaseUri(uri(QStringLiteral("restart")));
    QVERIFY(probe.statement(QStringLiteral("CREATE TABLE IF NOT EXISTS rows (n int, label text)")));
    QVERIFY(probe.statement(QStringLiteral("DELETE FROM rows")));
    const int before = probe.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    QVERIFY2(_server.restart(), qPrintable(_server.errorString()));

    Jiv::LogCapture log;
    bool ok = false;
    probe.runInDatabaseThread([&] {
        QSqlQuery query(probe.db());
        if (prepared) {
            query.prepare(QStringLiteral("INSERT INTO rows (n, label) VALUES (?, ?)"));
            query.addBindValue(7);
            query.addBindValue(QStringLiteral("it's bound"));
            ok = probe.exec(query);
        } else {
            ok = probe.exec(query, QStringLiteral("INSERT INTO rows (n, label) VALUES (7, 'it''s bound')"));
        }
    });
    QVERIFY(ok);
    QCOMPARE(log.count("Jiv", QtWarningMsg), 0);
    QVERIFY(probe.isConnected());
    QVERIFY(probe.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt() != before);
    // Run once more on the new session: one row, and the new session is in UTC too.
    QString rows;
    QVERIFY(_server.runSql(QStringLiteral("restart"), QStringLiteral("SELECT n, label FROM rows"), &rows));
    QCOMPARE(rows.trimmed(), QStringLiteral("7|it's bound"));
    QCOMPARE(probe.scalar(QStringLiteral("SHOW TimeZone")).toString(), QStringLiteral("UTC"));
}

void TestJivDatabaseOperation::serverAwayAndBack()
{
    DatabaseProbe probe;
    probe.setIgnoreErrors(true);
    probe.setDatabaseUri(uri(QStringLiteral("first")).replace(QLatin1String("postgres@"),
                                                             QLatin1String("postgres:s3cretpw@")));
    QVERIFY(probe.openConnection());
    QVERIFY(_server.stop());

    Jiv::LogCapture log;
    QVERIFY(!probe.statement(QStringLiteral("SELECT 1")));
    QVERIFY(!probe.isConnected());
    QVERIFY(!probe.openConnection());
    QVERIFY(!probe.openConnection());
    QCOMPARE(log.count("Jiv", QtWarningMsg, QStringLiteral("Cannot open database connection to 127.0.0.1/first")), 1);

    QVERIFY(_server.start());
    QVERIFY(probe.openConnection());
    QCOMPARE(probe.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    QCOMPARE(log.count("Jiv", QtInfoMsg, QStringLiteral("Connected to %1 again.").arg(uri(QStringLiteral("first")))), 1);
    for (const Jiv::LogRecord& record : log.records())
        QVERIFY2(!record.text.contains(QLatin1String("s3cretpw")), qPrintable(record.text));
}

void TestJivDatabaseOperation::uriChangeReconnects()
{
    DatabaseProbe probe;
    probe.setDatabaseUri(uri(QStringLiteral("first")));
    QVERIFY(probe.openConnection());
    probe.setDatabaseUri(uri(QStringLiteral("second")));
    // The connection of the old URI counts as gone.
    QVERIFY(!probe.isConnected());
    QCOMPARE(probe.scalar(QStringLiteral("SELECT current_database()")).toString(), QStringLiteral("second"));
    probe.setDatabaseUri(uri(QStringLiteral("second")));
    QVERIFY(probe.isConnected());
}

void TestJivDatabaseOperation::namedConnections_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("qt") << "qt";
    QTest::newRow("null") << "null";
}

void TestJivDatabaseOperation::namedConnections()
{
    QFETCH(QString, scheme);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = QStringLiteral("HostRegistered");
    {
        // The host registers and fills its connection in its own thread.
        QSqlDatabase host = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        host.setDatabaseName(folder.filePath(QStringLiteral("results.sqlite")));
        QVERIFY(host.open());
        QSqlQuery query(host);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE product (code text)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO product VALUES ('from the host')")));
    }
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("thread"), QRegularExpression::CaseInsensitiveOption));
        DatabaseProbe probe;
        probe.setDatabaseUri(scheme + QStringLiteral("://") + name);
        QVERIFY(probe.openConnection());
        QCOMPARE(probe.calls.first().host, name);
        QCOMPARE(probe.scalar(QStringLiteral("SELECT code FROM product")).toString(), QStringLiteral("from the host"));
        QVERIFY(probe.statement(QStringLiteral("INSERT INTO product VALUES ('from the operation')")));
    }
    {
        QSqlQuery query(QSqlDatabase::database(name));
        QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM product")) && query.next());
        QCOMPARE(query.value(0).toInt(), 2);
    }
    // The host's own connection is the host's: still registered and open.
    QVERIFY(QSqlDatabase::database(name, false).isOpen());
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

void TestJivDatabaseOperation::destructionClosesTheConnection()
{
    auto probe = std::make_unique<DatabaseProbe>();
    probe->setDatabaseUri(uri(QStringLiteral("closing")));
    QVERIFY(probe->openConnection());
    QTRY_COMPARE(backends(QStringLiteral("closing")), 1);
    probe.reset();
    QTRY_COMPARE(backends(QStringLiteral("closing")), 0);
    for (const QString& name : QSqlDatabase::connectionNames())
        QVERIFY2(!name.startsWith(QLatin1String("jivdatabase-")), qPrintable(name));
}

QTEST_GUILESS_MAIN(TestJivDatabaseOperation)
#include "tst_jivdatabaseoperation.moc"
