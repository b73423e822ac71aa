// Product identifiers, times and product codes: the text form names files and folders,
// the codes count rolls, and the time expressions belong to the host interface. The test
// runs in a time zone with daylight saving, where zone mistakes show.

#include "core/tarnproductid.h"

#include "platform/core/jivexception.h"
#include "tests/support/testclock.h"
#include "platform/core/jivvariant.h"

#include <QTest>

#include <ctime>
#include <limits>

namespace {

// Fields left out are zero, so a row can name just a day: utc(2010, 1, 1) is midnight. The UTC tag
// keeps toMSecsSinceEpoch() independent of the TZ variable.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// The fields are read in the zone the process has at that moment. Rows built with this helper
// count on initTestCase() having set the zone, and Qt Test does run it before the _data functions.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

} // namespace

// Qt Test calls the private slots by name: initTestCase() first, then each test once for each row
// of the _data slot that shares its name. The process time zone is shared state, so a test that
// changes it has to put it back.
class TestTarnProductId : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textForm_data();
    void textForm();
    void textFormIgnoresTheLocalZone();
    void badTexts_data();
    void badTexts();
    void localTimesKeepTheirFields();
    void createProductIdReadsTheClock();
    void nextProductCode_data();
    void nextProductCode();
    void readProductId_data();
    void readProductId();
    void readProductIdRejects_data();
    void readProductIdRejects();
    void parseTime_data();
    void parseTime();
    void parseTimeRange_data();
    void parseTimeRange();
};

void TestTarnProductId::initTestCase()
{
    // Helsinki is two hours ahead of UTC in winter and three in summer, so a mix-up of local time
    // and UTC shifts a result at any time of year. tzset() makes the C library read the changed
    // variable.
    qputenv("TZ", "Europe/Helsinki");
    tzset();
}

void TestTarnProductId::textForm_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("epoch") << qint64(0) << "19700101000000000";
    QTest::newRow("2010") << utc(2010, 1, 1).toMSecsSinceEpoch() << "20100101000000000";
    QTest::newRow("2011 with ms") << utc(2011, 1, 1, 0, 0, 0, 123).toMSecsSinceEpoch() << "20110101000000123";
    // Inside the local daylight-saving gap: only a UTC parse keeps it.
    QTest::newRow("local DST gap") << utc(2024, 3, 31, 3, 30).toMSecsSinceEpoch() << "20240331033000000";
    // One millisecond before the epoch still has a text, the last moment of 1969, and reading that
    // text gives -1 again.
    QTest::newRow("invalid id") << qint64(-1) << "19691231235959999";
}

void TestTarnProductId::textForm()
{
    QFETCH(qint64, id);
    QFETCH(QString, text);
    QCOMPARE(Tarn::toString(id), text);
    QCOMPARE(Tarn::toProductId(text), id);
    const QDateTime time = Tarn::toDateTime(text);
    // The text check that follows can't tell the zones apart, since toString() prints a local
    // time's own fields. A local result with the same fields would pass it, so the UTC tag is
    // checked by itself.
    QCOMPARE(time.timeSpec(), Qt::UTC);
    QCOMPARE(Tarn::toString(time), text);
    QCOMPARE(Tarn::toDateTime(id).timeSpec(), Qt::UTC);
}

void TestTarnProductId::textFormIgnoresTheLocalZone()
{
    // Noon UTC is 15:00 in Helsinki and 08:00 in New York. A text made from local fields would
    // differ between the two runs and match neither the other run nor the expected 12:00.
    const qint64 id = utc(2024, 7, 1, 12).toMSecsSinceEpoch();
    const QString inHelsinki = Tarn::toString(id);
    qputenv("TZ", "America/New_York");
    tzset();
    const QString inNewYork = Tarn::toString(id);
    // Put the zone back before the comparisons. A failing QCOMPARE returns from the function at
    // once, and the tests after it would then run in New York time.
    qputenv("TZ", "Europe/Helsinki");
    tzset();
    QCOMPARE(inHelsinki, inNewYork);
    QCOMPARE(inHelsinki, QStringLiteral("20240701120000000"));
}

void TestTarnProductId::badTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("year only") << "2010";
    QTest::newRow("empty") << "";
    // This text, like those of month 13 and the sign, has the full seventeen characters. A length
    // check alone would let them through, so the characters and the date itself have to be tested
    // too.
    QTest::newRow("letters") << "2010010100000000x";
    QTest::newRow("month 13") << "20101301000000000";
    QTest::newRow("one digit too many") << "201001010000000001";
    QTest::newRow("sign") << "-0100101000000000";
}

void TestTarnProductId::badTexts()
{
    QFETCH(QString, text);
    // The two readers report failure differently: one returns an invalid QDateTime, the other the
    // reserved id.
    QVERIFY(!Tarn::toDateTime(text).isValid());
    QCOMPARE(Tarn::toProductId(text), Tarn::invalidProductId);
}

void TestTarnProductId::localTimesKeepTheirFields()
{
    const QDateTime summer = local(2010, 7, 1, 12, 0, 0, 5);
    // toString() doesn't convert a local time. Noon in Helsinki is 09:00 UTC, yet the text says
    // 12, so text made from a local time doesn't give back the same product id.
    QCOMPARE(Tarn::toString(summer), QStringLiteral("20100701120000005"));
    // Read back as UTC, the text is off by the zone offset (three hours in summer).
    QCOMPARE(Tarn::toProductId(summer) - Tarn::toProductId(Tarn::toString(summer)), qint64(-3 * 3600 * 1000));
    // An invalid time gives an empty text from both functions, not a text of zeros that could pass
    // for a date.
    QVERIFY(Tarn::toString(QDateTime()).isEmpty());
    QVERIFY(Tarn::dateTimeToString(QDateTime()).isEmpty());
    // Unlike toString(), the display text is converted to local time: 09:00 UTC in July appears as
    // 12:00, in the short format of the default locale.
    QCOMPARE(Tarn::dateTimeToString(utc(2010, 7, 1, 9)), QLocale().toString(local(2010, 7, 1, 12), QLocale::ShortFormat));
}

void TestTarnProductId::createProductIdReadsTheClock()
{
    TestClock clock;
    // The clock is set before the id is made. The 123 ms show that the id keeps the clock's
    // milliseconds and isn't cut to whole seconds.
    clock.setDateTimeUtc(utc(2024, 5, 17, 10, 30, 0, 123));
    QCOMPARE(Tarn::createProductId(), utc(2024, 5, 17, 10, 30, 0, 123).toMSecsSinceEpoch());
}

void TestTarnProductId::nextProductCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("no digits") << "ABC" << "ABC";
    // The count is the run of digits at the very end of the code. Digits followed by a letter are
    // no count, so the code comes back unchanged.
    QTest::newRow("digits inside") << "12A" << "12A";
    // Leading zeros are kept as width: 0099 becomes 0100, not 100. When the digits run out, as in
    // A999, the number grows by one digit instead of wrapping to 000.
    QTest::newRow("padded") << "X-0099" << "X-0100";
    QTest::newRow("single nine") << "9" << "10";
    QTest::newRow("A009") << "A009" << "A010";
    QTest::newRow("A999") << "A999" << "A1000";
    QTest::newRow("007") << "007" << "008";
    QTest::newRow("ROLL-12") << "ROLL-12" << "ROLL-13";
    // A prefix put through QString::arg() would have its %1 replaced by the count, so the prefix
    // has to be joined on as plain text.
    QTest::newRow("place marker in prefix") << "A%1-5" << "A%1-6";
    // In a regular expression, $ also matches just before a final line break. A pattern that
    // relies on it would find the 9 here and count on, but the code has to stay as it is.
    QTest::newRow("final line break") << "A9\n" << "A9\n";
    // Beyond 32 bits the count goes on instead of overflowing or restarting at 0.
    QTest::newRow("date-like run") << "LOT20240517001" << "LOT20240517002";
    QTest::newRow("largest int") << "R2147483647" << "R2147483648";
    // Twenty nines are more than an unsigned 64-bit integer can hold, which ends near 1.8e19. The
    // carry must therefore work without turning the run into such a number.
    QTest::newRow("all nines, long") << "99999999999999999999" << "100000000000000000000";
}

void TestTarnProductId::nextProductCode()
{
    QFETCH(QString, code);
    QFETCH(QString, next);
    QCOMPARE(Tarn::nextProductCode(code), next);
}

void TestTarnProductId::readProductId_data()
{
    QTest::addColumn<JivVariant>("value");
    QTest::addColumn<qint64>("id");
    QTest::newRow("char") << JivVariant(char(-3)) << qint64(-3);
    QTest::newRow("short") << JivVariant(short(-300)) << qint64(-300);
    QTest::newRow("int") << JivVariant(-7) << qint64(-7);
    QTest::newRow("qint64") << JivVariant(qint64(1) << 40) << (qint64(1) << 40);
    // An unsigned 64-bit value is taken over bit by bit, so all ones read as -1 and are not
    // refused as too large.
    QTest::newRow("quint64 bits") << JivVariant(~quint64(0)) << qint64(-1);
    QTest::newRow("uchar") << JivVariant(uchar(200)) << qint64(200);
    QTest::newRow("ushort") << JivVariant(ushort(65000)) << qint64(65000);
    // This value is above the signed 32-bit maximum. Passing it through an int would give
    // -294967296, so it has to be widened as unsigned.
    QTest::newRow("uint") << JivVariant(4000000000u) << qint64(4000000000LL);
    // Fractions are cut toward zero, not rounded: 2.9 gives 2, and -2.7 gives -2 where rounding
    // down would give -3.
    QTest::newRow("float") << JivVariant(2.9f) << qint64(2);
    QTest::newRow("double") << JivVariant(-2.7) << qint64(-2);
    QTest::newRow("bool") << JivVariant(true) << qint64(1);
    QTest::newRow("text") << JivVariant(QStringLiteral("42")) << qint64(42);
    QTest::newRow("long text") << JivVariant(QStringLiteral("1715941800123")) << qint64(1715941800123LL);
}

void TestTarnProductId::readProductId()
{
    QFETCH(JivVariant, value);
    QFETCH(qint64, id);
    QCOMPARE(Tarn::readProductId(value, QStringLiteral("unusable")), id);
}

void TestTarnProductId::readProductIdRejects_data()
{
    QTest::addColumn<JivVariant>("value");
    QTest::newRow("invalid") << JivVariant();
    QTest::newRow("text 12x") << JivVariant(QStringLiteral("12x"));
    // A matrix is refused even when it holds a single element that could serve as a number.
    QTest::newRow("matrix") << JivVariant(JivMatrix<int>(1, 1));
    QTest::newRow("NaN") << JivVariant(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("infinity") << JivVariant(std::numeric_limits<double>::infinity());
    // The largest qint64 is about 9.22e18. Converting a NaN, an infinity or a value beyond that
    // range to an integer is undefined in C++, so the range has to be tested before the cast.
    QTest::newRow("beyond 64 bits") << JivVariant(1e19);
    QTest::newRow("float beyond 64 bits") << JivVariant(-1e19f);
}

void TestTarnProductId::readProductIdRejects()
{
    QFETCH(JivVariant, value);
    try {
        Tarn::readProductId(value, QStringLiteral("Unsupported object."));
        // Reached when the call returns normally, which makes a value that is wrongly accepted
        // fail the test.
        QFAIL("no exception");
    } catch (const JivExecutionException& e) {
        // The caller's message arrives unchanged, and the location stays empty.
        QCOMPARE(e.message(), QStringLiteral("Unsupported object."));
        QVERIFY(e.location().isEmpty());
    }
}

void TestTarnProductId::parseTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDateTime>("result");
    const QDateTime now = utc(2024, 5, 15, 10, 20, 30, 400); // the test clock's "now", a Wednesday
    // These are the same clock fields as "now" but three hours earlier as an instant, because
    // Helsinki is ahead of UTC. The results therefore show whether an expression began at the
    // clock or at the time passed in.
    const QDateTime mine = local(2024, 5, 15, 10, 20, 30, 400);
    QTest::newRow("empty") << "" << mine << false << mine;
    QTest::newRow("tomorrow") << "tomorrow" << mine << false << mine;
    // The text is checked as a whole before it takes effect. The valid "now+1" in front is not
    // applied, and the caller's time stays as it was.
    QTest::newRow("trailing garbage") << "now+1x" << mine << false << mine;
    QTest::newRow("plus two hours") << "+2h" << mine << true << mine.addSecs(7200);
    QTest::newRow("now plus a year") << "now+1y" << mine << true << now.addYears(1);
    QTest::newRow("set year") << "@y2009" << mine << true << local(2009, 5, 15, 10, 20, 30, 400);
    // Modifiers apply from left to right: a day back to 14 May, then hour, minute and second to
    // zero. None of them touches the milliseconds, so the 400 remain.
    QTest::newRow("yesterday midnight") << "now-1d@h0@m0@s0" << mine << true << utc(2024, 5, 14, 0, 0, 0, 400);
    QTest::newRow("date and time") << "2010-5-3 12:30" << mine << true << local(2010, 5, 3, 12, 30);
    // A written date replaces the start completely. Parts of the time that are left out become
    // zero and are not taken from the start.
    QTest::newRow("date") << "2010-05-03" << mine << true << local(2010, 5, 3);
    QTest::newRow("seconds") << "2010-5-3 1:2:3" << mine << true << local(2010, 5, 3, 1, 2, 3);
    // A weekday name picks the day within the current week, which runs from Monday to Sunday. From
    // Wednesday the 15th, Mon goes back to the 13th and Sun forward to the 19th.
    QTest::newRow("Monday six") << "@Mon@h6" << mine << true << local(2024, 5, 13, 6, 20, 30, 400);
    QTest::newRow("Sunday forward") << "@Sun" << mine << true << local(2024, 5, 19, 10, 20, 30, 400);
    // Values out of range roll over instead of failing: day 0 is the last day of the month before,
    // hour 24 is the next day at 0, and month 13 is January of the next year.
    QTest::newRow("day zero") << "@d0" << mine << true << local(2024, 4, 30, 10, 20, 30, 400);
    QTest::newRow("hour 24") << "@h24" << mine << true << local(2024, 5, 16, 0, 20, 30, 400);
    QTest::newRow("month 13") << "@M13" << mine << true << local(2025, 1, 15, 10, 20, 30, 400);
    QTest::newRow("month name") << "@Feb" << mine << true << local(2024, 2, 15, 10, 20, 30, 400);
    QTest::newRow("day of week") << "@D1" << mine << true << local(2024, 5, 13, 10, 20, 30, 400);
    // A time of day clears the seconds and milliseconds, while @h6 sets the hour alone and keeps
    // the rest.
    QTest::newRow("time of day") << "@8:05" << mine << true << local(2024, 5, 15, 8, 5);
    // Adding a month keeps to the end of a shorter month: 31 January becomes 29 February in a leap
    // year and doesn't spill into March.
    QTest::newRow("month end arithmetic") << "2024-1-31+1M" << mine << true << local(2024, 2, 29);
    // The syntax is right, so the call succeeds, but the time it leaves is invalid. A true return
    // alone doesn't mean the caller has a usable time.
    QTest::newRow("impossible date") << "2010-2-30" << mine << true << QDateTime();
    // A lone "@" passes the syntax; the modifiers stop there.
    QTest::newRow("lone at") << "+1h@+1h" << mine << true << mine.addSecs(3600);
}

void TestTarnProductId::parseTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, start);
    QFETCH(bool, ok);
    QFETCH(QDateTime, result);
    TestClock clock;
    // This must be the same moment as "now" in the data function, or the rows that begin at the
    // clock no longer fit.
    clock.setDateTimeUtc(utc(2024, 5, 15, 10, 20, 30, 400));
    QDateTime time = start;
    QCOMPARE(Tarn::parseTime(text, &time), ok);
    QCOMPARE(time.isValid(), result.isValid());
    if (result.isValid()) {
        QCOMPARE(time, result);
        // QDateTime compares instants, so a UTC and a local value can be equal. The time spec
        // needs a check of its own.
        QCOMPARE(time.timeSpec(), result.timeSpec());
    }
}

void TestTarnProductId::parseTimeRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    // A second part without a base of its own counts from the start just parsed, not from the
    // clock: 1 May plus a day is 2 May.
    QTest::newRow("relative end") << "2010-5-1,+1d" << true << local(2010, 5, 1) << local(2010, 5, 2);
    QTest::newRow("two bases") << "2010-5-1,2010-6-1 8:00" << true << local(2010, 5, 1) << local(2010, 6, 1, 8);
    QTest::newRow("one part") << "now" << false << QDateTime() << QDateTime();
    QTest::newRow("three parts") << "now,now,now" << false << QDateTime() << QDateTime();
    // The first part can't be left out, just as parseTime() refuses an empty text.
    QTest::newRow("empty first part") << ",+1h" << false << QDateTime() << QDateTime();
}

void TestTarnProductId::parseTimeRange()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QDateTime parsedStart, parsedEnd;
    QCOMPARE(Tarn::parseTimeRange(text, &parsedStart, &parsedEnd), ok);
    // The two outputs are compared after a success; for a refused text the return value is what
    // counts.
    if (ok) {
        QCOMPARE(parsedStart, start);
        QCOMPARE(parsedEnd, end);
    }
}

QTEST_GUILESS_MAIN(TestTarnProductId)
#include "tst_tarnproductid.moc"
