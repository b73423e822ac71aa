// The layer clock, the test clock and JivTimer.
#include "platform/core/jivclock.h"
#include "platform/core/jivdelay.h"
#include "tests/support/testclock.h"
#include "platform/core/jivtimer.h"

#include <QtTest>

class TestJivTime : public QObject
{
    Q_OBJECT

private slots:
    void testClockDrivesTimers()
    {
        TestClock clock;
        JivTimer timer;
        QCOMPARE(timer.milliseconds(), qint64(0));
        clock.advanceMilliseconds(1500);
        QCOMPARE(timer.milliseconds(), qint64(1500));
        QCOMPARE(timer.seconds(), 1.5);
        clock.advanceMilliseconds(88500);
        QCOMPARE(timer.minutes(), 1.5);
        QCOMPARE(timer.restart(), qint64(90000));
        QCOMPARE(timer.milliseconds(), qint64(0));
    }

    void stoppedTimerKeepsItsReading()
    {
        TestClock clock;
        JivTimer timer;
        clock.advanceMilliseconds(20);
        timer.stop();
        QVERIFY(!timer.isRunning());
        clock.advanceMilliseconds(1000);
        QCOMPARE(timer.milliseconds(), qint64(20));
        timer.stop(); // stopping again changes nothing
        QCOMPARE(timer.milliseconds(), qint64(20));
        QCOMPARE(timer.restart(), qint64(20));
        QVERIFY(timer.isRunning());
        clock.advanceMilliseconds(5);
        QCOMPARE(timer.milliseconds(), qint64(5));
    }

    void wallClock()
    {
        const QDateTime before = QDateTime::currentDateTimeUtc();
        {
            TestClock clock;
            QCOMPARE(Jiv::currentDateTimeUtc(), QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC));
            clock.setDateTimeUtc(QDateTime(QDate(2024, 6, 30), QTime(23, 59, 59), Qt::UTC));
            clock.advanceMilliseconds(1000);
            QCOMPARE(Jiv::currentDateTimeUtc(), QDateTime(QDate(2024, 7, 1), QTime(0, 0), Qt::UTC));
            QCOMPARE(Jiv::currentDateTimeUtc().timeSpec(), Qt::UTC);
        }
        // The system clock is back once the test clock is gone.
        const QDateTime now = Jiv::currentDateTimeUtc();
        QVERIFY(now >= before);
        QCOMPARE(now.timeSpec(), Qt::UTC);
    }

    void systemClockIsMonotonicAndSleepBlocks()
    {
        JivTimer timer;
        const qint64 start = Jiv::monotonicNanoseconds();
        JivDelay::msleep(20);
        QVERIFY(Jiv::monotonicNanoseconds() - start >= 20 * 1000000LL);
        QVERIFY(timer.milliseconds() >= 20);
    }
};

QTEST_GUILESS_MAIN(TestJivTime)
#include "tst_jivtime.moc"
