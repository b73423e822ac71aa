// The roll changer, driven by the test clock: the daily schedule, start-up, trigger and
// slot changes, and the one-change-per-second rule.
#include "tests/support/testclock.h"
#include "tests/base/basetestgraph.h"
#include "base/tarnrollchanger.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTest>
#include <QTimerEvent>

namespace {
// All times in this test are UTC and fall on this day or the next, so the step texts need no date.
const QDate firstDay(2020, 1, 1);

// "HH:mm:ss[.zzz]" on the first day, "+1 HH:mm:ss[.zzz]" on the next.
QDateTime at(QString text)
{
    // The two time formats are tried in turn, because a text without milliseconds does not match
    // the first one. A mistyped step stops at the assertion in a debug build.
    QDate day = firstDay;
    if (text.startsWith(QLatin1String("+1 "))) {
        day = day.addDays(1);
        text = text.mid(3);
    }
    QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss.zzz"));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    Q_ASSERT(time.isValid());
    return QDateTime(day, time, Qt::UTC);
}

// The reverse of at(), except that milliseconds are always written out. Any date other than the
// first day gets the "+1 ", so a wrong date shows up in the comparison.
QString reported(const JivVariant& value)
{
    const QDateTime t = value.value<QDateTime>();
    return QStringLiteral("%1%2").arg(t.date() == firstDay ? QString() : QStringLiteral("+1 "), t.time().toString("HH:mm:ss.zzz"));
}

// A change can be caused in three ways: by an object from the feeder on "trigger", by a timer
// event and by a direct call of changeRoll(). All three end on the output "time", which the
// recorder collects. The clock moves only when a test sets it. It is declared before the graph so
// that it exists first and goes last.
struct Fixture
{
    explicit Fixture(JivOperation::ExecutionMode mode = JivOperation::Direct) : graph(mode) { connectAll(); }

    TestClock clock;
    BaseTestGraph graph;
    BaseTestFeeder* source = graph.add(new BaseTestFeeder({"out"}), "source");
    TarnRollChanger* changer = graph.add(new TarnRollChanger, "rollChanger");
    BaseTestRecorder* recorder = graph.add(new BaseTestRecorder({"cutter"}), "recorder");

    void connectAll()
    {
        BaseTestGraph::connect(source, "out", changer, "trigger");
        BaseTestGraph::connect(changer, "time", recorder, "cutter");
    }
    // Stands for one firing of the schedule's timer. The event carries no time of its own; what
    // counts is the clock at the moment it is sent.
    void tick()
    {
        QTimerEvent event(1);
        QCoreApplication::sendEvent(changer, &event);
    }
    QStringList times() const
    {
        QStringList result;
        for (const JivVariant& v : recorder->objects())
            result.append(reported(v));
        return result;
    }
    // Runs "t TIME" (a timer evaluation), "x TIME" (an object on "trigger") and
    // "r TIME" (changeRoll()); logs "STEP -> REPORTED" for every change sent.
    QStringList run(const QStringList& steps)
    {
        QStringList log;
        for (const QString& step : steps) {
            // Remembers how much was recorded before the step, so that only the changes caused by
            // it are logged. A step without a change leaves no line, and one with two changes
            // would leave two. This needs Direct mode, where the change has arrived when the call
            // returns.
            const qsizetype before = recorder->objects().size();
            // The clock has to be set before the action, since the changer reads it while handling
            // the step. mid(2) cuts off the letter and the blank.
            clock.setDateTimeUtc(at(step.mid(2)));
            if (step.startsWith('t'))
                tick();
            else if (step.startsWith('x'))
                source->send(JivVariant(1));
            else if (step.startsWith('r'))
                changer->changeRoll();
            const QList<JivVariant> out = recorder->objects();
            for (qsizetype i = before; i < out.size(); ++i)
                log.append(QStringLiteral("%1 -> %2").arg(step, reported(out[i])));
        }
        return log;
    }
};
} // namespace

class TestTarnRollChanger : public QObject
{
    Q_OBJECT

private slots:
    // The period is the whole number of seconds in a day divided by the changes: 86400 / 8640 =
    // 10, and 86400 / 7 = 12342 with the rest dropped. More than 8640 changes are cut to that
    // bound, so no period is shorter than ten seconds. Zero and negative values both mean no
    // schedule, with a period of 0.
    void settings_data()
    {
        QTest::addColumn<int>("changesPerDay");
        QTest::addColumn<int>("readBack");
        QTest::addColumn<int>("period");
        QTest::newRow("above the bound") << 9000 << 8640 << 10;
        QTest::newRow("at the bound") << 8640 << 8640 << 10;
        QTest::newRow("one") << 1 << 1 << 86400;
        QTest::newRow("integer period") << 7 << 7 << 12342;
        QTest::newRow("zero") << 0 << 0 << 0;
        QTest::newRow("negative") << -5 << 0 << 0;
    }

    void settings()
    {
        QFETCH(int, changesPerDay);
        QFETCH(int, readBack);
        QFETCH(int, period);
        TarnRollChanger changer;
        // Goes through the property system, which returns true only for a declared property, so
        // this also checks that the setting can be reached by its name.
        QVERIFY(changer.setProperty("changesPerDay", changesPerDay));
        QCOMPARE(changer.property("changesPerDay").toInt(), readBack);
        QCOMPARE(changer.period(), period);
    }

    void otherSettings()
    {
        TarnRollChanger changer;
        QCOMPARE(changer.startTime(), QTime(0, 0));
        QCOMPARE(changer.changeAtStartup(), true);
        // A negative delay becomes 0, so a change can never be sent ahead of its point.
        changer.setDelay(-3);
        QCOMPARE(changer.delay(), 0);
        // The start time is kept in whole seconds; the 750 ms are dropped.
        changer.setStartTime(QTime(6, 30, 15, 750));
        QCOMPARE(changer.startTime(), QTime(6, 30, 15));
        QCOMPARE(changer.threadingCapabilities(), 1);
    }

    // A point is due when it falls between the previous evaluation and the present one. Most rows
    // therefore have a step just before the point, and one after it to show that it is not made
    // twice.
    void schedule_data()
    {
        QTest::addColumn<int>("changesPerDay");
        QTest::addColumn<QTime>("startTime");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("once a day at 06:00")
            << 1 << QTime(6, 0) << 0
            << QStringList{"t 05:59:58", "t 05:59:59", "t 06:00:00", "t 06:00:01", "t +1 05:59:59", "t +1 06:00:00"}
            << QStringList{"t 06:00:00 -> 06:00:00.000", "t +1 06:00:00 -> +1 06:00:00.000"};
        // Three a day means every 8 hours. Counted from 22:00 the points wrap round midnight to
        // 06:00 and 14:00, so they are due on a day whose start time is still to come.
        QTest::newRow("three a day from 22:00, points before the start time too")
            << 3 << QTime(22, 0) << 0
            << QStringList{"t 05:59:59", "t 06:00:00", "t 13:59:59", "t 14:00:00", "t 21:59:59", "t 22:00:00"}
            << QStringList{"t 06:00:00 -> 06:00:00.000", "t 14:00:00 -> 14:00:00.000", "t 22:00:00 -> 22:00:00.000"};
        QTest::newRow("hourly across midnight reports today's midnight")
            << 24 << QTime(0, 0) << 0 << QStringList{"t 22:59:59", "t 23:00:00", "t 23:59:59", "t +1 00:00:00", "t +1 00:00:01"}
            << QStringList{"t 23:00:00 -> 23:00:00.000", "t +1 00:00:00 -> +1 00:00:00.000"};
        // The point at 01:00:00 is sent 30 seconds late, at 01:00:30, but the reported time
        // remains 01:00:00.
        QTest::newRow("the delay shifts the sending, not the report")
            << 24 << QTime(0, 0) << 30 << QStringList{"t 00:59:59", "t 01:00:00", "t 01:00:29", "t 01:00:30", "t 01:00:31"}
            << QStringList{"t 01:00:30 -> 01:00:00.000"};
        // The point belongs to midnight and is sent at 00:00:30, so both the sending and the
        // reported date lie on the new day.
        QTest::newRow("delayed point across midnight")
            << 24 << QTime(0, 0) << 30 << QStringList{"t 23:59:59", "t +1 00:00:10", "t +1 00:00:30"}
            << QStringList{"t +1 00:00:30 -> +1 00:00:00.000"};
        // The points at 10:00, 11:00 and 12:00 all lie between the first two evaluations. They are
        // merged into one change that reports the earliest.
        QTest::newRow("a stalled timer makes one change, the first point missed")
            << 24 << QTime(0, 0) << 0 << QStringList{"t 09:59:58", "t 12:00:05", "t 12:00:06"}
            << QStringList{"t 12:00:05 -> 10:00:00.000"};
        // The points lie at 1 to 7 times 12342 seconds after the start time. The last is at 86394
        // seconds, which is 23:59:54, and the remaining six seconds of the day bring no further
        // point at midnight.
        QTest::newRow("seven a day: never at midnight")
            << 7 << QTime(0, 0) << 0 << QStringList{"t 23:59:53", "t 23:59:54", "t 23:59:59", "t +1 00:00:00", "t +1 00:00:01"}
            << QStringList{"t 23:59:54 -> 23:59:54.000"};
        QTest::newRow("at the bound: every ten seconds")
            << 8640 << QTime(0, 0) << 0 << QStringList{"t 00:00:05", "t 00:00:09", "t 00:00:10", "t 00:00:19", "t 00:00:20"}
            << QStringList{"t 00:00:10 -> 00:00:10.000", "t 00:00:20 -> 00:00:20.000"};
        QTest::newRow("one evaluation per second")
            << 8640 << QTime(0, 0) << 0 << QStringList{"t 00:00:09", "t 00:00:10.100", "t 00:00:10.900"}
            << QStringList{"t 00:00:10.100 -> 00:00:10.000"};
        // 10:00:00 is a point, but there is no earlier evaluation to compare with, so it is not
        // made up for.
        QTest::newRow("the first evaluation after a reset only records")
            << 24 << QTime(0, 0) << 0 << QStringList{"t 10:00:00", "t 10:00:01"} << QStringList{};
        QTest::newRow("no schedule") << 0 << QTime(0, 0) << 0 << QStringList{"t 23:59:59", "t +1 00:00:00"} << QStringList{};
    }

    void schedule()
    {
        QFETCH(int, changesPerDay);
        QFETCH(QTime, startTime);
        QFETCH(int, delay);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        Fixture f;
        f.changer->setChangesPerDay(changesPerDay);
        f.changer->setStartTime(startTime);
        f.changer->setDelay(delay);
        // A change at start-up would use up the second in which the first step runs, since the
        // graph is started at the time of that step.
        f.changer->setChangeAtStartup(false);
        f.clock.setDateTimeUtc(at(steps.first().mid(2)));
        f.graph.start();
        QCOMPARE(f.run(steps), expected);
    }

    void forcedChanges_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");

        // A forced change is taken to have happened earlier by the delay: 10:00:00.250 less 30
        // seconds is 09:59:30.250.
        QTest::newRow("now minus the delay, milliseconds kept")
            << 30 << QStringList{"x 10:00:00.250"} << QStringList{"x 10:00:00.250 -> 09:59:30.250"};
        // The rule goes by the second on the clock, not by the time passed: the cut at
        // 10:00:01.000 counts although it comes only 100 ms after the one before.
        QTest::newRow("several cuts in one second: the first")
            << 0 << QStringList{"x 10:00:00.100", "r 10:00:00.500", "x 10:00:00.900", "x 10:00:01.000"}
            << QStringList{"x 10:00:00.100 -> 10:00:00.100", "x 10:00:01.000 -> 10:00:01.000"};
        // Only a change uses up its second. The evaluation at 10:30:01.100 sent nothing, so the
        // cut half a second later goes through.
        QTest::newRow("a cut after a quiet evaluation of the same second is kept")
            << 0 << QStringList{"t 10:30:00.100", "t 10:30:01.100", "x 10:30:01.600"}
            << QStringList{"x 10:30:01.600 -> 10:30:01.600"};
        QTest::newRow("a cut after a scheduled change of the same second is dropped")
            << 0 << QStringList{"t 10:59:59", "t 11:00:00.100", "x 11:00:00.500", "r 11:00:00.600"}
            << QStringList{"t 11:00:00.100 -> 11:00:00.000"};
        // The cut at 11:00:00.100 covers the point at 11:00:00. Neither the evaluation in the same
        // second nor the one after it makes up for the point.
        QTest::newRow("a scheduled point in the second of a cut is not repeated")
            << 0 << QStringList{"t 10:59:59", "x 11:00:00.100", "t 11:00:00.900", "t 11:00:01"}
            << QStringList{"x 11:00:00.100 -> 11:00:00.100"};
        // A cut does not move the schedule: the next point stays at 11:00 and is not counted from
        // 10:30:05.
        QTest::newRow("the schedule goes on after a cut")
            << 0 << QStringList{"t 10:30:00", "x 10:30:05", "t 10:30:06", "t 11:00:00"}
            << QStringList{"x 10:30:05 -> 10:30:05.000", "t 11:00:00 -> 11:00:00.000"};
    }

    void forcedChanges()
    {
        QFETCH(int, delay);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        Fixture f;
        f.changer->setChangesPerDay(24);
        f.changer->setDelay(delay);
        f.changer->setChangeAtStartup(false);
        // The first evaluation after the start only records, so the points between 09:00 and the
        // first "t" step do not appear in the log.
        f.clock.setDateTimeUtc(at(QStringLiteral("09:00:00")));
        f.graph.start();
        QCOMPARE(f.run(steps), expected);
    }

    // The start-up change is reported like a forced one, less the delay: 08:00:00.500 becomes
    // 07:59:58.500. Only a start after a stop makes one, so the resume at 08:10 adds nothing and
    // the restart adds 08:09:58.000.
    void startUp()
    {
        Fixture f;
        f.changer->setDelay(2);
        f.clock.setDateTimeUtc(at(QStringLiteral("08:00:00.500")));
        f.graph.start();
        QCOMPARE(f.times(), QStringList{"07:59:58.500"});

        f.clock.setDateTimeUtc(at(QStringLiteral("08:10:00")));
        f.graph.pause();
        f.graph.start(); // a resume: no start-up change
        QCOMPARE(f.times().size(), 1);

        f.graph.stop();
        f.graph.start(); // a start after a stop: again, also within the same second
        QCOMPARE(f.times(), (QStringList{"07:59:58.500", "08:09:58.000"}));
    }

    // A scheduled point that falls in a pause is made by the first evaluation after the
    // resume, and reports the point itself.
    void pointMissedDuringAPause()
    {
        Fixture f;
        f.changer->setChangesPerDay(24);
        f.changer->setChangeAtStartup(false);
        f.clock.setDateTimeUtc(at(QStringLiteral("09:59:58")));
        f.graph.start();
        QCOMPARE(f.run({"t 09:59:59"}), QStringList{});
        f.graph.pause();
        f.clock.setDateTimeUtc(at(QStringLiteral("10:30:00")));
        // The resume keeps the last evaluation at 09:59:59, and so the point at 10:00 still counts
        // as passed since then. If the pause cleared it, the next evaluation would only record and
        // the point would be lost.
        f.graph.start();
        QCOMPARE(f.run({"t 10:30:00", "t 10:30:01"}), QStringList{"t 10:30:00 -> 10:00:00.000"});
    }

    void noStartUpChangeWhenSwitchedOff()
    {
        Fixture f;
        f.changer->setChangeAtStartup(false);
        f.changer->setChangesPerDay(24);
        f.clock.setDateTimeUtc(at(QStringLiteral("08:00:00")));
        f.graph.start();
        // The hourly schedule has no point in these two seconds, so the evaluations have no reason
        // to send anything.
        QCOMPARE(f.run({"t 08:00:01", "t 08:00:02"}), QStringList{});
    }

    // A call while stopped or paused is dropped and not saved up: after the resume exactly one
    // change is logged, that of the call at 08:00:02.
    void changeRollOnlyWhileRunning()
    {
        Fixture f;
        f.changer->setChangeAtStartup(false);
        f.clock.setDateTimeUtc(at(QStringLiteral("08:00:00")));
        f.changer->changeRoll(); // stopped
        f.graph.start();
        f.graph.pause();
        QCOMPARE(f.run({"r 08:00:01"}), QStringList{});
        f.graph.start();
        QCOMPARE(f.run({"r 08:00:02"}), QStringList{"r 08:00:02 -> 08:00:02.000"});
        f.graph.stop();
        QCOMPARE(f.run({"r 08:00:03"}), QStringList{});
    }

    // Running in threads: the trigger in the processing thread, the slot and the timer in
    // the owner thread, each cut in a second of its own.
    void threaded()
    {
        Fixture f(JivOperation::Threaded);
        // A period of ten seconds puts a point at 08:00:10, so the test can reach it with one step
        // of the clock.
        f.changer->setChangesPerDay(8640);
        f.clock.setDateTimeUtc(at(QStringLiteral("08:00:00")));
        f.graph.start();
        QTRY_COMPARE(f.recorder->objectCount(), 1); // start-up
        // The schedule's timer is registered with this (the owner) thread.
        QTRY_COMPARE(QAbstractEventDispatcher::instance()->registeredTimers(f.changer).size(), 1);
        f.clock.setDateTimeUtc(at(QStringLiteral("08:00:01")));
        f.source->send(JivVariant(1));
        // Waits for the change before the clock moves on. The processing thread reads the clock
        // itself and might otherwise see the later time.
        QTRY_COMPARE(f.recorder->objectCount(), 2);
        f.clock.setDateTimeUtc(at(QStringLiteral("08:00:02")));
        // A queued call runs when the changer's own thread handles its events, here inside the
        // wait that follows.
        QMetaObject::invokeMethod(f.changer, "changeRoll", Qt::QueuedConnection);
        QTRY_COMPARE(f.recorder->objectCount(), 3);
        // The schedule's timer runs in this thread: the point at 08:00:10 is made.
        f.clock.setDateTimeUtc(at(QStringLiteral("08:00:10")));
        // The timer runs in real time while the clock stands still at 08:00:10, so the change
        // comes with its next firing. The longer limit leaves room for that.
        QTRY_COMPARE_WITH_TIMEOUT(f.recorder->objectCount(), 4, 5000);
        f.graph.stop();
        QCOMPARE(f.times(), (QStringList{"08:00:00.000", "08:00:01.000", "08:00:02.000", "08:00:10.000"}));
        // The timer is removed in this thread and possibly only after stop() has returned, so the
        // check has to let events run.
        QTRY_VERIFY(QAbstractEventDispatcher::instance()->registeredTimers(f.changer).isEmpty());
    }
};

// The QCoreApplication created here gives the main thread the event dispatcher that threaded()
// inspects and waits on.
QTEST_GUILESS_MAIN(TestTarnRollChanger)
#include "tst_tarnrollchanger.moc"
