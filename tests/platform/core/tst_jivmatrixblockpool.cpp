// The pool of matrix memory: a block's memory goes to the next block of the same size
// once nobody (no copy, no view) holds it, a zeroed matrix made from recycled memory is
// zero, small blocks and other sizes are not served from it, the bound is kept by
// freeing what was given back longest ago, and memory passes between threads cleanly.
#include "platform/core/jivmatrix.h"
#include "platform/core/jivmatrixblockpool.h"
#include "tests/support/addressspacelimit.h"
#include "tests/support/testclock.h"

#include <QTest>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// 1 MB of bytes: large enough to be pooled.
constexpr int rows = 1024;
constexpr int columns = 1024;
constexpr qint64 bytes = qint64(rows) * columns;

} // namespace

class TestJivMatrixBlockPool : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        JivMatrixBlockPool::setLimit(JivMatrixBlockPool::defaultLimit());
        JivMatrixBlockPool::trim();
    }
    void cleanupTestCase() { JivMatrixBlockPool::setLimit(JivMatrixBlockPool::defaultLimit()); }

    void releasedMemoryIsReusedAndZeroed()
    {
        const uchar* first = nullptr;
        {
            JivMatrix<uchar> m(rows, columns, Jiv::Uninitialized);
            std::memset(m.data(), 0xab, std::size_t(bytes));
            first = m.constBytes();
        }
        QCOMPARE(JivMatrixBlockPool::keptBytes(), bytes);
        const qint64 reused = JivMatrixBlockPool::reuseCount();
        JivMatrix<uchar> zeroed(rows, columns);
        QCOMPARE(zeroed.constBytes(), first);
        QCOMPARE(JivMatrixBlockPool::reuseCount(), reused + 1);
        QCOMPARE(JivMatrixBlockPool::keptBytes(), 0);
        QVERIFY(zeroed.constBytes()[0] == 0 && zeroed.constBytes()[bytes / 2] == 0 && zeroed.constBytes()[bytes - 1] == 0);
    }

    // Memory that a copy or a view still holds is never handed out again.
    void heldMemoryIsNotReused_data()
    {
        QTest::addColumn<bool>("view");
        QTest::newRow("copy") << false;
        QTest::newRow("view") << true;
    }
    void heldMemoryIsNotReused()
    {
        QFETCH(bool, view);
        JivMatrix<uchar> holder;
        {
            JivMatrix<uchar> m(rows, columns);
            m.fill(7);
            holder = view ? m.createReference(10, 0, 20, columns) : m;
        }
        QCOMPARE(JivMatrixBlockPool::keptBytes(), 0);
        JivMatrix<uchar> other(rows, columns);
        QVERIFY(!other.sharesBlockWith(holder));
        other.fill(9);
        QCOMPARE(holder.at(0, 0), uchar(7));
        QCOMPARE(holder.at(holder.rows() - 1, columns - 1), uchar(7));
    }

    // Other sizes, and blocks below the pooling size, take fresh memory.
    void onlyTheSameLargeSizeIsServed_data()
    {
        QTest::addColumn<int>("keptRows");
        QTest::addColumn<int>("askedRows");
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("kept");
        QTest::addColumn<qint64>("keptAfter");
        QTest::newRow("same size") << rows << rows << columns << bytes << qint64(0);
        QTest::newRow("other size") << rows << rows + 1 << columns << bytes << bytes;
        QTest::newRow("small") << 16 << 16 << 16 << qint64(0) << qint64(0);
    }
    void onlyTheSameLargeSizeIsServed()
    {
        QFETCH(int, keptRows);
        QFETCH(int, askedRows);
        QFETCH(int, width);
        QFETCH(qint64, kept);
        QFETCH(qint64, keptAfter);
        { JivMatrix<uchar> m(keptRows, width); }
        QCOMPARE(JivMatrixBlockPool::keptBytes(), kept);
        JivMatrix<uchar> asked(askedRows, width);
        QCOMPARE(JivMatrixBlockPool::keptBytes(), keptAfter);
    }

    // Over the bound the oldest memory goes first; a bound of 0 keeps nothing.
    void theBoundFreesTheOldestFirst()
    {
        JivMatrixBlockPool::setLimit(2 * bytes + bytes / 2);
        {
            JivMatrix<uchar> a(rows, columns), b(rows + 1, columns), c(rows + 2, columns);
            // Destroyed in reverse order: c, then b, then a (the newest).
        }
        QCOMPARE(JivMatrixBlockPool::keptBytes(), (2 * rows + 1) * qint64(columns));
        const qint64 reused = JivMatrixBlockPool::reuseCount();
        JivMatrix<uchar> c(rows + 2, columns); // c was freed: fresh memory
        QCOMPARE(JivMatrixBlockPool::reuseCount(), reused);
        JivMatrix<uchar> a(rows, columns), b(rows + 1, columns);
        QCOMPARE(JivMatrixBlockPool::reuseCount(), reused + 2);

        { JivMatrix<uchar> d(rows, columns); }
        QCOMPARE(JivMatrixBlockPool::keptBytes(), bytes);
        JivMatrixBlockPool::setLimit(0);
        QCOMPARE(JivMatrixBlockPool::keptBytes(), 0);
        { JivMatrix<uchar> e(rows, columns); }
        QCOMPARE(JivMatrixBlockPool::keptBytes(), 0);
    }

    // A long run gives back pieces of sizes it never asks for again (a work buffer that
    // grew, a large defect picture); below the bound they went only with a limit reached,
    // so the pool grew with the run. Now such a piece goes once maximumAge() others came
    // back after it, while pieces of the sizes in use stay and are served again.
    void piecesNobodyAsksForAgeOut()
    {
        { JivMatrix<uchar> once(rows + 3, columns); }
        { JivMatrix<uchar> twoInUse(rows, columns), other(rows, columns); }
        QCOMPARE(JivMatrixBlockPool::keptBytes(), (3 * rows + 3) * qint64(columns));
        const qint64 reused = JivMatrixBlockPool::reuseCount();
        const qint64 fresh = JivMatrixBlockPool::freshCount();
        // A frame buffer taken and given back again and again.
        const qint64 rounds = 2 * JivMatrixBlockPool::maximumAge();
        for (qint64 i = 0; i < rounds; ++i)
            JivMatrix<uchar> frame(rows, columns, Jiv::Uninitialized);
        QCOMPARE(JivMatrixBlockPool::reuseCount(), reused + rounds);
        QCOMPARE(JivMatrixBlockPool::freshCount(), fresh);
        // Of the two frame buffers one was always spare: it went with the odd size.
        QCOMPARE(JivMatrixBlockPool::keptBytes(), bytes);
        JivMatrix<uchar> again(rows + 3, columns);
        QCOMPARE(JivMatrixBlockPool::freshCount(), fresh + 1);
    }

    // A burst of pictures of one size (settings that mark every frame) and then nothing
    // comes back at all: the count of returns stands still, so only the time frees them.
    // A size in use is asked for again long before.
    void piecesIdleForSecondsAreFreed()
    {
        TestClock clock;
        { JivMatrix<uchar> a(rows + 5, columns), b(rows + 5, columns); }
        { JivMatrix<uchar> frame(rows, columns); }
        const qint64 burst = 2 * (rows + 5) * qint64(columns);
        QCOMPARE(JivMatrixBlockPool::keptBytes(), burst + bytes);
        clock.advanceMilliseconds(JivMatrixBlockPool::maximumIdleMilliseconds() / 2);
        { JivMatrix<uchar> frame(rows, columns); }
        clock.advanceMilliseconds(JivMatrixBlockPool::maximumIdleMilliseconds() / 2);
        JivMatrixBlockPool::releaseIdle();
        QCOMPARE(JivMatrixBlockPool::keptBytes(), burst + bytes);
        clock.advanceMilliseconds(1);
        JivMatrixBlockPool::releaseIdle();
        QCOMPARE(JivMatrixBlockPool::keptBytes(), bytes);
        // Taking memory frees idle pieces too.
        clock.advanceMilliseconds(JivMatrixBlockPool::maximumIdleMilliseconds() + 1);
        JivMatrix<uchar> other(rows + 6, columns);
        QCOMPARE(JivMatrixBlockPool::keptBytes(), 0);
    }

    // Memory kept for one size is no reason to fail a block of another: the pool lets go
    // of it before it gives up.
    void keptMemoryGivesWayToANewSize()
    {
        if (!AddressSpaceLimit::isAvailable())
            QSKIP("The sanitizers need the address space that the limit takes away.");
        const qint64 piece = qint64(64) << 20;
        {
            std::vector<JivMatrix<uchar>> held;
            for (int i = 0; i < 4; ++i)
                held.emplace_back(int(piece / columns), columns);
        }
        QCOMPARE(JivMatrixBlockPool::keptBytes(), 4 * piece);
        AddressSpaceLimit limit(qint64(32) << 20);
        QVERIFY(limit.isActive());
        JivMatrix<uchar> large(int(2 * piece / columns), columns, Jiv::Uninitialized);
        QCOMPARE(qint64(large.rows()) * large.columns(), 2 * piece);
        QCOMPARE(JivMatrixBlockPool::keptBytes(), 0);
    }

    // Threads that give back and take the same size at once: a piece one thread gives
    // back is another's as soon as it is in the store, so under the address sanitizer it
    // must be poisoned before, never after (a late poisoning lands on memory in use and
    // is reported as a use after poison).
    void piecesChangeThreadsWhileInUse()
    {
        constexpr int threadCount = 12;
        constexpr int rounds = 400;
        std::atomic<long> written{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&written, t] {
                for (int i = 0; i < rounds; ++i) {
                    JivMatrix<uchar> m(rows, columns, Jiv::Uninitialized);
                    uchar* data = m.data();
                    // Every page, so that a poisoned stretch anywhere is touched.
                    for (qint64 at = 0; at < bytes; at += 4096)
                        data[at] = uchar(t);
                    written.fetch_add(1, std::memory_order_relaxed);
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(written.load(), long(threadCount) * rounds);
        QVERIFY(JivMatrixBlockPool::reuseCount() > 0);
    }
};

QTEST_GUILESS_MAIN(TestJivMatrixBlockPool)
#include "tst_jivmatrixblockpool.moc"
