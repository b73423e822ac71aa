// The release thread: values handed over are destroyed in its worker, in order, and
// counted until then; a worker that is behind by more than the limit is given nothing,
// the caller destroys instead; the destructor destroys what is still queued.
#include "gui/models/tarnreleasethread.h"

#include <QTest>

#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

// Records where and in which order it was destroyed; may hold the worker until released.
struct Witness
{
    struct Log
    {
        std::mutex mutex;
        std::vector<std::pair<int, std::thread::id>> destroyed;
    };

    Witness(Log* log, int id, std::binary_semaphore* hold = nullptr) : log(log), id(id), hold(hold) {}
    Witness(Witness&& other) noexcept : log(other.log), id(other.id), hold(other.hold) { other.log = nullptr; }
    Witness(const Witness&) = delete;
    ~Witness()
    {
        if (!log)
            return;
        if (hold)
            hold->acquire();
        const std::lock_guard<std::mutex> lock(log->mutex);
        log->destroyed.emplace_back(id, std::this_thread::get_id());
    }

    Log* log;
    int id;
    std::binary_semaphore* hold;
};

} // namespace

class TstTarnReleaseThread : public QObject
{
    Q_OBJECT

private slots:
    void destroysInItsWorkerInOrder()
    {
        Witness::Log log;
        TarnReleaseThread releaser;
        for (int id = 0; id < 3; ++id)
            releaser.release(Witness(&log, id), 100, 1000);
        releaser.waitForIdle();
        QCOMPARE(releaser.pendingBytes(), quint64(0));
        QCOMPARE(log.destroyed.size(), size_t(3));
        for (int id = 0; id < 3; ++id) {
            QCOMPARE(log.destroyed.at(size_t(id)).first, id);
            QVERIFY(log.destroyed.at(size_t(id)).second != std::this_thread::get_id());
        }
    }

    void aWorkerBehindTheLimitGetsNothing()
    {
        Witness::Log log;
        std::binary_semaphore hold(0);
        TarnReleaseThread releaser;
        releaser.release(Witness(&log, 0, &hold), 600, 1000); // the worker waits in it
        QCOMPARE(releaser.pendingBytes(), quint64(600));
        releaser.release(Witness(&log, 1), 10, 500); // 600 wait, more than 500: freed here
        {
            const std::lock_guard<std::mutex> lock(log.mutex);
            QCOMPARE(log.destroyed.size(), size_t(1));
            QCOMPARE(log.destroyed.front().first, 1);
            QVERIFY(log.destroyed.front().second == std::this_thread::get_id());
        }
        releaser.release(Witness(&log, 2), 10, 1000);
        QCOMPARE(releaser.pendingBytes(), quint64(610));
        hold.release();
        releaser.waitForIdle();
        QCOMPARE(releaser.pendingBytes(), quint64(0));
        QCOMPARE(log.destroyed.size(), size_t(3));
        QCOMPARE(log.destroyed.at(2).first, 2);
        QVERIFY(log.destroyed.at(2).second != std::this_thread::get_id());
    }

    void theDestructorDestroysWhatIsQueued()
    {
        Witness::Log log;
        std::binary_semaphore hold(0);
        {
            TarnReleaseThread releaser;
            releaser.release(Witness(&log, 0, &hold), 1, 1000);
            for (int id = 1; id < 50; ++id)
                releaser.release(Witness(&log, id), 1, 1000);
            hold.release();
        }
        QCOMPARE(log.destroyed.size(), size_t(50));
        QCOMPARE(log.destroyed.back().first, 49);
    }
};

QTEST_GUILESS_MAIN(TstTarnReleaseThread)
#include "tst_tarnreleasethread.moc"
