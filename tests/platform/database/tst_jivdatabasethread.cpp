// The database thread: every task runs in the one thread, in the order handed in, one
// at a time, also when many threads hand in tasks; exceptions reach the caller; a task
// may hand in another; a stopped thread starts again with the next task.
#include "platform/database/jivdatabasethread.h"
#include "platform/core/jivexception.h"

#include <QThread>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

class TestJivDatabaseThread : public QObject
{
    Q_OBJECT

private slots:
    void tasksRunInOneThreadOneAtATime();
    void tasksOfOneCallerKeepTheirOrder();
    void exceptionsReachTheCaller();
    void taskInsideTaskRunsAtOnce();
    void stopAndStartAgain();
    void postedTasksRunInOrderWithoutTheCaller();
};

void TestJivDatabaseThread::tasksRunInOneThreadOneAtATime()
{
    JivDatabaseThread worker;
    QVERIFY(!worker.isRunning());
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> done{0};
    std::vector<QThread*> seen(8 * 50, nullptr);
    std::vector<std::thread> callers;
    for (int c = 0; c < 8; ++c) {
        callers.emplace_back([&, c] {
            for (int i = 0; i < 50; ++i) {
                worker.run([&, c, i] {
                    if (running.fetch_add(1) != 0)
                        overlaps.fetch_add(1);
                    seen[size_t(c * 50 + i)] = QThread::currentThread();
                    if (!worker.isCurrentThread())
                        overlaps.fetch_add(1000);
                    running.fetch_sub(1);
                });
                // run() returns only after the task has run.
                if (seen[size_t(c * 50 + i)] != nullptr)
                    done.fetch_add(1);
            }
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    QCOMPARE(done.load(), 8 * 50);
    QCOMPARE(overlaps.load(), 0);
    QVERIFY(worker.thread() != nullptr);
    for (QThread* thread : seen)
        QCOMPARE(thread, worker.thread());
    QVERIFY(worker.thread() != QThread::currentThread());
    QVERIFY(!worker.isCurrentThread());
}

void TestJivDatabaseThread::tasksOfOneCallerKeepTheirOrder()
{
    JivDatabaseThread worker;
    QList<int> order;
    for (int i = 0; i < 100; ++i)
        worker.run([&order, i] { order.append(i); });
    QCOMPARE(order.size(), 100);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(order.at(i), i);
}

void TestJivDatabaseThread::exceptionsReachTheCaller()
{
    JivDatabaseThread worker;
    QVERIFY_THROWS_EXCEPTION(JivExecutionException,
                             worker.run([] { throw JivExecutionException(QStringLiteral("statement failed")); }));
    try {
        worker.run([] { throw JivExecutionException(QStringLiteral("second")); });
        QFAIL("no exception");
    } catch (const JivException& error) {
        QCOMPARE(error.message(), QStringLiteral("second"));
    }
    // The thread goes on after a failed task.
    bool ran = false;
    worker.run([&ran] { ran = true; });
    QVERIFY(ran);
}

void TestJivDatabaseThread::taskInsideTaskRunsAtOnce()
{
    JivDatabaseThread worker;
    QList<int> order;
    worker.run([&] {
        order.append(1);
        worker.run([&] { order.append(2); }); // would wait for itself if it were queued
        order.append(3);
    });
    QCOMPARE(order, (QList<int>{1, 2, 3}));
}

void TestJivDatabaseThread::stopAndStartAgain()
{
    JivDatabaseThread worker;
    worker.run([] {});
    QVERIFY(worker.isRunning());
    worker.stop();
    QVERIFY(!worker.isRunning());
    QVERIFY(worker.thread() == nullptr);
    bool ran = false;
    worker.run([&ran] { ran = QThread::currentThread() != nullptr; });
    QVERIFY(ran);
    QVERIFY(worker.isRunning());
}

void TestJivDatabaseThread::postedTasksRunInOrderWithoutTheCaller()
{
    JivDatabaseThread worker;
    std::atomic<bool> release{false};
    std::atomic<bool> first{false};
    QList<int> order;
    // The first posted task blocks the thread; posting returns all the same.
    worker.post([&] {
        first = true;
        while (!release.load())
            QThread::msleep(1);
        order.append(0);
    });
    for (int i = 1; i < 50; ++i)
        worker.post([&order, i] { order.append(i); });
    // A throwing posted task is dropped; the ones after it still run.
    worker.post([] { throw JivExecutionException(QStringLiteral("dropped")); });
    QTRY_VERIFY(first.load());
    release = true;
    // A waiting task comes after every task posted before it.
    worker.run([&order] { order.append(50); });
    QCOMPARE(order.size(), 51);
    for (int i = 0; i <= 50; ++i)
        QCOMPARE(order.at(i), i);
    // Tasks still queued at the stop run before the thread ends.
    int late = 0;
    for (int i = 0; i < 10; ++i)
        worker.post([&late] { ++late; });
    worker.stop();
    QCOMPARE(late, 10);
}

QTEST_GUILESS_MAIN(TestJivDatabaseThread)
#include "tst_jivdatabasethread.moc"
