// The database URI: which parts a text gives, the defaults of a missing port or path,
// the schemes that name a registered connection, and the text that may be logged.
#include "platform/database/jivdatabaseuri.h"

#include <QTest>

// Checks how a database URI is split, completed with defaults and shown without its password. Qt
// Test runs the _data slot of the same name before each test to build a table, then runs the test
// once per row, which fetches its cells by column name. The class holds no state, so rows and
// slots do not depend on their order. Port defaults and password removal are each checked both
// through a static function and through a parsed object.
class TestJivDatabaseUri : public QObject
{
    Q_OBJECT

private slots:
    void parts_data();
    void parts();
    void invalidTexts_data();
    void invalidTexts();
    void defaultPort_data();
    void defaultPort();
    void withoutPassword_data();
    void withoutPassword();
};

void TestJivDatabaseUri::parts_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("effectivePort");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("named");

    QTest::newRow("full") << "psql://tarn:pw@db.example:6543/results" << "psql" << "tarn" << "pw" << "db.example" << 6543
                          << 6543 << "results" << "QPSQL" << false;
    QTest::newRow("no password, no port") << "psql://tarn@localhost/tarn" << "psql" << "tarn" << "" << "localhost" << -1
                                          << 5432 << "tarn" << "QPSQL" << false;
    QTest::newRow("no path") << "psql://tarn@localhost" << "psql" << "tarn" << "" << "localhost" << -1 << 5432 << "tarn"
                             << "QPSQL" << false;
    // The user is u here, so the expected tarn is a fixed default name and not the user's name,
    // which the row above could not tell apart.
    QTest::newRow("path of a slash alone") << "mysql://u@h/" << "mysql" << "u" << "" << "h" << -1 << 3306 << "tarn"
                                           << "QMYSQL" << false;
    // Splitting has to come before decoding: %40, %3A and %2F become @, : and / inside the user
    // and password, and decoded first they would be taken for separators.
    QTest::newRow("percent-encoded user and password")
        << "psql://us%40er:p%3Aw%2Fd%40@h:1/d" << "psql" << "us@er" << "p:w/d@" << "h" << 1 << 1 << "d" << "QPSQL" << false;
    // The driver name is Q plus the scheme in upper case, so PSQL still gives QPSQL, but the port
    // default depends on the exact case and stays at -1.
    QTest::newRow("scheme and host keep their case") << "PSQL://u@MyHost/D" << "PSQL" << "u" << "" << "MyHost" << -1 << -1
                                                      << "D" << "QPSQL" << false;
    QTest::newRow("unknown scheme: driver's own port") << "odbc://u@h/x" << "odbc" << "u" << "" << "h" << -1 << -1 << "x"
                                                       << "QODBC" << false;
    QTest::newRow("oci") << "oci://u@h/x" << "oci" << "u" << "" << "h" << -1 << 2483 << "x" << "QOCI" << false;
    QTest::newRow("tds") << "tds://u@h/x" << "tds" << "u" << "" << "h" << -1 << 2638 << "x" << "QTDS" << false;
    QTest::newRow("named connection") << "qt://ReportConnection" << "qt" << "" << "" << "ReportConnection" << -1 << -1
                                      << "tarn" << "QQT" << true;
    QTest::newRow("null scheme") << "null://main" << "null" << "" << "" << "main" << -1 << -1 << "tarn" << "QNULL" << true;
    QTest::newRow("named schemes are case-sensitive") << "Qt://main" << "Qt" << "" << "" << "main" << -1 << -1 << "tarn"
                                                      << "QQT" << false;
    // The colons inside the brackets belong to the address; the port starts after the closing
    // bracket, and the brackets are not part of the host.
    QTest::newRow("IPv6 host") << "psql://u@[::1]:5433/d" << "psql" << "u" << "" << "::1" << 5433 << 5433 << "d" << "QPSQL"
                               << false;
    QTest::newRow("empty host") << "psql://u@:5433/d" << "psql" << "u" << "" << "" << 5433 << 5433 << "d" << "QPSQL"
                                << false;
}

void TestJivDatabaseUri::parts()
{
    QFETCH(QString, uri);
    const JivDatabaseUri parsed(uri);
    QVERIFY(parsed.isValid());
    QCOMPARE(parsed.toString(), uri);
    QTEST(parsed.scheme(), "scheme");
    QTEST(parsed.userName(), "user");
    QTEST(parsed.password(), "password");
    QTEST(parsed.host(), "host");
    QTEST(parsed.port(), "port");
    QTEST(parsed.effectivePort(), "effectivePort");
    QTEST(parsed.databaseName(), "database");
    QTEST(parsed.driverName(), "driver");
    QTEST(parsed.isNamedConnection(), "named");
}

void TestJivDatabaseUri::invalidTexts_data()
{
    QTest::addColumn<QString>("uri");
    QTest::newRow("empty") << "";
    QTest::newRow("port is no number") << "psql://u@h:port/d";
    QTest::newRow("port out of range") << "psql://u@h:99999/d";
    QTest::newRow("space in the host") << "psql://u@bad host/d";
}

void TestJivDatabaseUri::invalidTexts()
{
    QFETCH(QString, uri);
    QVERIFY(!JivDatabaseUri(uri).isValid());
}

void TestJivDatabaseUri::defaultPort_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("port");
    QTest::newRow("mysql") << "mysql" << 3306;
    QTest::newRow("psql") << "psql" << 5432;
    QTest::newRow("oci") << "oci" << 2483;
    QTest::newRow("tds") << "tds" << 2638;
    QTest::newRow("exact case only") << "PSQL" << -1;
    QTest::newRow("other") << "sqlite" << -1;
}

void TestJivDatabaseUri::defaultPort()
{
    QFETCH(QString, scheme);
    QTEST(JivDatabaseUri::defaultPort(scheme), "port");
}

void TestJivDatabaseUri::withoutPassword_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("shown");
    QTest::newRow("password removed") << "psql://tarn:s3cret@h:5432/d" << "psql://tarn@h:5432/d";
    QTest::newRow("no password") << "psql://tarn@h/d" << "psql://tarn@h/d";
    QTest::newRow("empty password") << "psql://tarn:@h/d" << "psql://tarn@h/d";
    // The user part ends at the last at sign: tarn:a@b is cut down to tarn. Ending at the first
    // one would leave b, the end of the password, in the shown text.
    QTest::newRow("password with an at sign") << "psql://tarn:a@b@h/d" << "psql://tarn@h/d";
    QTest::newRow("malformed port, password still removed") << "psql://tarn:s3cret@h:port/d" << "psql://tarn@h:port/d";
    // The colon before the port must not be read as the start of a password when no at sign
    // follows.
    QTest::newRow("no user part") << "psql://h:5432/d" << "psql://h:5432/d";
    QTest::newRow("colon in the path is kept") << "psql://tarn@h/d:x" << "psql://tarn@h/d:x";
}

void TestJivDatabaseUri::withoutPassword()
{
    QFETCH(QString, uri);
    QFETCH(QString, shown);
    QCOMPARE(JivDatabaseUri::withoutPassword(uri), shown);
    // This holds for the row with the malformed port as well, so an object that is not valid must
    // still keep enough of its text to show it without the password.
    QCOMPARE(JivDatabaseUri(uri).toDisplayString(), shown);
}

QTEST_APPLESS_MAIN(TestJivDatabaseUri)
#include "tst_jivdatabaseuri.moc"
