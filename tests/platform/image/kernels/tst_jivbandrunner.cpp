/*
 * Exercises a runner that spreads numbered tasks over threads: each index runs exactly once, an
 * exception reaches the caller, and several threads may share one runner. The checks count with
 * atomics and read them only after run has returned or the calling threads have been joined.
 */
#include "platform/image/jivbandrunner.h"
#include <QTest>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using JivImage::BandRunner;

class TestJivBandRunner : public QObject
{
    Q_OBJECT

private slots:
    void runsEveryTaskOnce_data();
    void runsEveryTaskOnce();
    void rethrowsTheFirstFailure();
    void servesRunsFromSeveralThreads();
};

void TestJivBandRunner::runsEveryTaskOnce_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("tasks");
    QTest::newRow("inline") << 1 << 5;
    QTest::newRow("fewer tasks than threads") << 4 << 2;
    QTest::newRow("more tasks than threads") << 3 << 40;
    QTest::newRow("no task") << 3 << 0;
}

void TestJivBandRunner::runsEveryTaskOnce()
{
    QFETCH(int, threads);
    QFETCH(int, tasks);
    BandRunner runner(threads);
    QCOMPARE(runner.threadCount(), threads);
    for (int round = 0; round < 20; ++round) {
        // The size is at least 1 even for a run without tasks. The counters are local and captured
        // by reference, so run must not return while a task is still using them.
        std::vector<std::atomic<int>> counts(size_t(std::max(tasks, 1)));
        runner.run(tasks, [&](int i) { counts[size_t(i)].fetch_add(1); });
        for (int i = 0; i < tasks; ++i)
            QCOMPARE(counts[size_t(i)].load(), 1);
    }
}

void TestJivBandRunner::rethrowsTheFirstFailure()
{
    BandRunner runner(3);
    std::atomic<int> done{0};
    // One of nine tasks throws and the other eight count, so a failure must not cancel the rest,
    // and the exception has to surface in the calling thread.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, runner.run(9, [&](int i) {
        if (i == 4)
            throw std::runtime_error("band 4");
        done.fetch_add(1);
    }));
    QCOMPARE(done.load(), 8); // the other tasks still ran
    // The runner stays usable.
    runner.run(3, [&](int) { done.fetch_add(1); });
    QCOMPARE(done.load(), 11);
}

void TestJivBandRunner::servesRunsFromSeveralThreads()
{
    BandRunner runner(3);
    std::atomic<long> total{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            // Each run adds 1 + 2 + ... + 6 = 21, so four callers with 50 rounds reach 4200; a
            // lost or doubled task changes the total.
            for (int round = 0; round < 50; ++round)
                runner.run(6, [&](int i) { total.fetch_add(i + 1); });
        });
    // Joining comes before the total is read, and a std::thread destroyed while still joinable
    // would end the program.
    for (std::thread& caller : callers)
        caller.join();
    QCOMPARE(total.load(), 4L * 50 * 21);
}

QTEST_APPLESS_MAIN(TestJivBandRunner)
#include "tst_jivbandrunner.moc"
