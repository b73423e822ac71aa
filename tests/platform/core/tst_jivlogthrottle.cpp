// The log throttle: one line per interval that says how many occurrences it stands for,
// lines that themselves stand for several, a clock replaced in between, and one throttle
// per message shared by many owners in many threads.
#include "platform/core/jivlogthrottle.h"
#include "tests/support/testclock.h"

#include <QTest>
#include <thread>
#include <vector>

class TestJivLogThrottle : public QObject
{
    Q_OBJECT

private slots:
    void oneLinePerIntervalWithItsCount()
    {
        TestClock clock;
        JivLogThrottle throttle(1000);
        QCOMPARE(throttle.take(), qint64(1));
        QCOMPARE(throttle.take(), qint64(0));
        // A line that stands for several counts them all.
        QCOMPARE(throttle.take(40), qint64(0));
        clock.advanceMilliseconds(999);
        QCOMPARE(throttle.take(), qint64(0));
        clock.advanceMilliseconds(1);
        QCOMPARE(throttle.take(), qint64(43));
        QCOMPARE(throttle.take(5), qint64(0));
        QCOMPARE(throttle.takeHeld(), qint64(5));
        QCOMPARE(throttle.takeHeld(), qint64(0));
        QCOMPARE(JivLogThrottle::note(1), QString());
        QCOMPARE(JivLogThrottle::note(43), QStringLiteral(" (43 times since the last such line)"));
    }

    // Readings of a clock installed since the last line mean nothing against it: the next
    // line is due rather than held until the new clock catches up.
    void aReplacedClockMakesTheNextLineDue()
    {
        JivLogThrottle throttle;
        {
            TestClock clock;
            clock.advanceMilliseconds(50000);
            QCOMPARE(throttle.take(), qint64(1));
        }
        TestClock earlier;
        QCOMPARE(throttle.take(), qint64(1));
        QCOMPARE(throttle.take(), qint64(0));
    }

    // Many owners in many threads: one line for all of them, each message on its own, and
    // not one occurrence lost.
    void sharedByManyThreads()
    {
        TestClock clock;
        JivLogThrottle::Shared shared;
        constexpr int threads = 4;
        constexpr int occurrences = 20000;
        std::atomic<qint64> lines{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&shared, &lines] {
                for (int i = 0; i < occurrences; ++i) {
                    lines += shared.take("flood") > 0 ? 1 : 0;
                    lines += shared.take(i % 2 ? "odd" : "even") > 0 ? 1 : 0;
                }
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        QCOMPARE(lines.load(), qint64(3));
        QCOMPARE(shared.takeHeld("flood"), qint64(threads * occurrences - 1));
        clock.advanceMilliseconds(JivLogThrottle::defaultIntervalMilliseconds);
        QCOMPARE(shared.take("odd"), qint64(threads * occurrences / 2));
        QCOMPARE(shared.take("none"), qint64(1));
        QCOMPARE(shared.takeHeld("unknown"), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestJivLogThrottle)
#include "tst_jivlogthrottle.moc"
