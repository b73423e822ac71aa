// The PostgreSQL session against a real server: values bound in binary form (arrays and
// single values, read back as the server's text), rows kept as libpq's result in text and
// binary form, and statements prepared by name, once per session, whatever becomes of the
// units around them.
#include "platform/database/jivdatabaseuri.h"
#include "platform/database/jivpostgresarray.h"
#include "platform/database/jivpostgresconnection.h"
#include "tests/support/postgrestestserver.h"

#include <QDateTime>
#include <QTest>
#include <cmath>
#include <limits>

namespace {

using Statement = JivPostgresConnection::Statement;
using Unit = JivPostgresConnection::Unit;

constexpr double inf = std::numeric_limits<double>::infinity();

qint64 msecs(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC).toMSecsSinceEpoch();
}

// The elements of an array parameter as the server writes them, in order; NULL as "NULL".
QStringList elementTexts(const QList<JivPostgresConnection::Result>& results)
{
    QStringList texts;
    for (const QList<QByteArray>& row : results.value(0).rows)
        texts.append(row.value(0).isNull() ? QStringLiteral("NULL") : QString::fromUtf8(row.value(0)));
    return texts;
}

Statement unnested(const char* type, const JivPostgresArray& array)
{
    return Statement{QByteArray("SELECT v::text FROM unnest(?::") + type + "[]) WITH ORDINALITY AS u(v, n) ORDER BY n",
                     {array.data()},
                     true};
}

} // namespace

class TestJivPostgresConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void binaryArrays();
    void binaryValues();
    void rowsReadInPlace();
    void preparedOncePerSession();
    void failedPrepareIsTheStatementsFailure();

private:
    QList<JivPostgresConnection::Result> run(const QList<Unit>& units) { return _session.run(units, 10000); }
    int rowCount();

    PostgresTestServer _server;
    JivPostgresConnection _session;
    int _serial = 0;
};

void TestJivPostgresConnection::initTestCase()
{
    if (!PostgresTestServer::isAvailable())
        QSKIP("PostgreSQL 15 server binaries are not installed");
    QVERIFY2(_server.start(), qPrintable(_server.errorString()));
}

void TestJivPostgresConnection::init()
{
    const QString database = QStringLiteral("session%1").arg(++_serial);
    QVERIFY2(_server.createDatabase(database), qPrintable(_server.errorString()));
    QVERIFY2(_server.runSql(database, QStringLiteral("CREATE TABLE t (v integer)")), qPrintable(_server.errorString()));
    QVERIFY2(_session.open(JivDatabaseUri(_server.uri(database)), 10000), qPrintable(_session.errorString()));
}

int TestJivPostgresConnection::rowCount()
{
    return run({{Statement{"SELECT count(*) FROM t", {}}}}).value(0).rows.value(0).value(0).toInt();
}

void TestJivPostgresConnection::binaryArrays()
{
    JivPostgresArray doubles(JivPostgresArray::Float8);
    for (double value : {0.1, -0.0, std::nan(""), inf, -inf, 5e-324, 1e300, std::numeric_limits<double>::max()})
        doubles.append(value);
    doubles.appendNull();
    QCOMPARE(doubles.size(), 9);
    QCOMPARE(elementTexts(run({{unnested("float8", doubles)}})),
             QStringList({"0.1", "-0", "NaN", "Infinity", "-Infinity", "5e-324", "1e+300", "1.7976931348623157e+308",
                          "NULL"}));

    JivPostgresArray ints(JivPostgresArray::Int4);
    ints.append(std::numeric_limits<int>::min());
    ints.appendNull();
    ints.append(0);
    ints.append(std::numeric_limits<int>::max());
    QCOMPARE(elementTexts(run({{unnested("int4", ints)}})), QStringList({"-2147483648", "NULL", "0", "2147483647"}));

    // Milliseconds on both sides of both epochs (1970 and the server's 2000), and the
    // first and last of the years the writers store.
    JivPostgresArray times(JivPostgresArray::Timestamp);
    for (qint64 time : {msecs(2024, 3, 31, 1, 30, 0, 250), qint64(-1), msecs(1999, 12, 31, 23, 59, 59, 999),
                        msecs(1, 1, 1, 0, 0, 0, 0), msecs(9999, 12, 31, 23, 59, 59, 999)})
        times.appendTimestamp(time);
    QCOMPARE(elementTexts(run({{unnested("timestamp", times)}})),
             QStringList({"2024-03-31 01:30:00.25", "1969-12-31 23:59:59.999", "1999-12-31 23:59:59.999",
                          "0001-01-01 00:00:00", "9999-12-31 23:59:59.999"}));

    JivPostgresArray empty(JivPostgresArray::Int4);
    QCOMPARE(elementTexts(run({{unnested("int4", empty)}})), QStringList());

    // Joined: the elements in order, NULL kept, empty arrays passed over; arrays of
    // another element type are not joined.
    JivPostgresArray more(JivPostgresArray::Int4);
    more.append(42);
    const QByteArray joined = JivPostgresArray::concatenated({ints.data(), empty.data(), more.data()});
    QCOMPARE(elementTexts(run({{Statement{"SELECT v::text FROM unnest(?::int4[]) WITH ORDINALITY AS u(v, n) ORDER BY n",
                                          {joined}, true}}})),
             QStringList({"-2147483648", "NULL", "0", "2147483647", "42"}));
    QVERIFY(JivPostgresArray::concatenated({ints.data(), doubles.data()}).isNull());
}

void TestJivPostgresConnection::binaryValues()
{
    const QList<JivPostgresConnection::Result> results =
        run({{Statement{"SELECT ?::int4::text, ?::float8::text, ?::timestamp::text, ?::int4 IS NULL",
                        {JivPostgresArray::value(-7), JivPostgresArray::value(-inf),
                         JivPostgresArray::timestampValue(msecs(2024, 5, 17, 10, 30, 0, 1)), QByteArray()},
                        true}}});
    QCOMPARE(results.value(0).outcome, JivPostgresConnection::Done);
    QCOMPARE(results.value(0).rows.value(0),
             (QList<QByteArray>{"-7", "-Infinity", "2024-05-17 10:30:00.001", "t"}));
}

void TestJivPostgresConnection::rowsReadInPlace()
{
    // Two rows: extremes, then NULLs, the same statement as text and as binary rows.
    const QByteArray text = "SELECT * FROM (VALUES (-2147483648, '-Infinity'::float8, '1999-12-31 23:59:59.999'::timestamp),"
                            " (NULL::int4, NULL::float8, NULL::timestamp), (7, -0.0::float8, 'infinity'::timestamp))"
                            " AS v(i, d, t)";
    const QList<JivPostgresConnection::Result> results = _session.run(
        {{Statement{text, {}}}, {Statement{text, {}, false, {}, true}}}, 10000, JivPostgresConnection::Tables);
    QCOMPARE(results.size(), 2);
    const JivPostgresResult& texts = results.at(0).table;
    QVERIFY(results.at(0).rows.isEmpty());
    QCOMPARE(texts.rowCount(), 3);
    QCOMPARE(texts.columnCount(), 3);
    QVERIFY(!texts.isBinary(0));
    QCOMPARE(texts.value(0, 0), QByteArrayView("-2147483648"));
    QCOMPARE(texts.value(0, 1), QByteArrayView("-Infinity"));
    QVERIFY(texts.isNull(1, 0));
    QVERIFY(texts.value(1, 0).isNull());
    QVERIFY(texts.value(3, 0).isNull()); // outside
    QVERIFY(texts.value(0, 3).isNull());

    const JivPostgresResult binary = results.at(1).table; // a copy shares the result
    QVERIFY(binary.isBinary(0));
    QCOMPARE(binary.int4(0, 0), std::numeric_limits<qint32>::min());
    QCOMPARE(binary.float8(0, 1), -inf);
    QCOMPARE(binary.timestamp(0, 2), qint64(-1000));
    QCOMPARE(binary.int4(1, 0), 0);
    QVERIFY(binary.isNull(1, 1));
    QCOMPARE(binary.int4(2, 0), 7);
    QVERIFY(std::signbit(binary.float8(2, 1)));
    QCOMPARE(binary.timestamp(2, 2), std::numeric_limits<qint64>::max());
}

void TestJivPostgresConnection::preparedOncePerSession()
{
    auto insert = [](QList<int> values) {
        JivPostgresArray array(JivPostgresArray::Int4);
        for (int value : values)
            array.append(value);
        return Statement{"INSERT INTO t SELECT * FROM unnest(?::int4[])", {array.data()}, true, "insert_t"};
    };
    // First use in a round trip whose first unit fails before it: the prepare goes in a
    // segment of its own and is not undone with that unit.
    QList<JivPostgresConnection::Result> results =
        run({{Statement{"SELECT 1/0", {}}, insert({1})}, {insert({2, 3})}, {insert({4})}});
    QCOMPARE(results.size(), 3);
    QCOMPARE(results.at(0).outcome, JivPostgresConnection::Failed);
    QVERIFY2(results.at(0).error.contains(QLatin1String("division by zero")), qPrintable(results.at(0).error));
    QCOMPARE(results.at(1).outcome, JivPostgresConnection::Done);
    QCOMPARE(results.at(2).outcome, JivPostgresConnection::Done);
    QCOMPARE(rowCount(), 3);

    // Later round trips run it by name; preparing it again would fail.
    results = run({{insert({5})}, {insert({6, 7})}});
    QCOMPARE(results.value(0).outcome, JivPostgresConnection::Done);
    QCOMPARE(results.value(1).outcome, JivPostgresConnection::Done);
    QCOMPARE(rowCount(), 6);

    // A new session prepares it again.
    QVERIFY2(_server.restart(), qPrintable(_server.errorString()));
    QCOMPARE(run({{insert({8})}}).value(0).outcome, JivPostgresConnection::Unknown);
    QVERIFY(!_session.isOpen());
    QVERIFY2(_session.open(JivDatabaseUri(_server.uri(QStringLiteral("session%1").arg(_serial))), 10000),
             qPrintable(_session.errorString()));
    QCOMPARE(run({{insert({8})}}).value(0).outcome, JivPostgresConnection::Done);
    QCOMPARE(rowCount(), 7);
}

void TestJivPostgresConnection::failedPrepareIsTheStatementsFailure()
{
    const Statement broken{"INSERT INTO nowhere SELECT * FROM unnest(?::int4[])", {JivPostgresArray(JivPostgresArray::Int4).data()}, true,
                           "insert_nowhere"};
    const Statement good{"INSERT INTO t VALUES (?)", {"5"}, false, "insert_one"};
    const QList<JivPostgresConnection::Result> results = run({{broken}, {good}, {broken}});
    QCOMPARE(results.size(), 3);
    // The error that tells what is wrong, not that no such prepared statement exists.
    for (int i : {0, 2}) {
        QCOMPARE(results.at(i).outcome, JivPostgresConnection::Failed);
        QVERIFY2(results.at(i).error.contains(QLatin1String("\"nowhere\" does not exist")), qPrintable(results.at(i).error));
    }
    QCOMPARE(results.at(1).outcome, JivPostgresConnection::Done);
    QCOMPARE(rowCount(), 1);
    QVERIFY(_session.isOpen());
}

QTEST_GUILESS_MAIN(TestJivPostgresConnection)
#include "tst_jivpostgresconnection.moc"
