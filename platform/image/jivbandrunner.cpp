/*
 * Spreads numbered tasks over a fixed set of threads, with the calling thread as one of them.
 * runTasks() publishes a job by raising generation, the threads claim indexes from next, and the
 * run ends when busy is back to 0. Idle threads poll briefly and then sleep on a condition
 * variable.
 */
#include "platform/image/jivbandrunner.h"
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace JivImage {

namespace {

// How long an idle thread keeps polling before it sleeps. A frame's band runs follow
// each other within microseconds; sleeping between them would cost a wake-up each.
constexpr std::chrono::microseconds spinTime(50);

inline void relax() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Polls until done() or spinTime has passed; true when done.
template<class Done>
bool spinUntil(Done done)
{
    const auto until = std::chrono::steady_clock::now() + spinTime;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done())
                return true;
            relax();
        }
        // The clock is read only once per 64 polls; the final check catches a change that came
        // just at the end.
        if (std::chrono::steady_clock::now() >= until)
            return done();
    }
}

} // namespace

struct BandRunner::Private
{
    struct Job
    {
        void (*function)(void*, int) = nullptr;
        void* context = nullptr;
        int count = 0;
    };

    void work(const Job& current)
    {
        // Each index is claimed exactly once. With a count of 3 and four threads, 0 to 2 are run
        // and every thread stops on drawing 3 or more.
        for (int i = next.fetch_add(1, std::memory_order_relaxed); i < current.count;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            try {
                current.function(current.context, i);
            } catch (...) {
                // Only the first exception is kept, and the remaining tasks still run.
                std::lock_guard<std::mutex> lock(mutex);
                if (!error)
                    error = std::current_exception();
            }
        }
    }

    void finished()
    {
        // The last thread out notifies under the mutex, so a caller between its check and its
        // sleep cannot miss it.
        if (busy.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> lock(mutex);
            done.notify_all();
        }
    }

    void workerLoop()
    {
        // Every run since construction is ours, also one that began before we got here.
        quint64 seen = 0;
        for (;;) {
            auto started = [&] {
                return stopping.load(std::memory_order_acquire) || generation.load(std::memory_order_acquire) != seen;
            };
            if (!spinUntil(started)) {
                std::unique_lock<std::mutex> lock(mutex);
                ++sleepers;
                // The condition is checked again under the mutex, so a run published since the
                // polling ended is not slept through.
                wake.wait(lock, started);
                --sleepers;
            }
            if (stopping.load(std::memory_order_acquire))
                return;
            seen = generation.load(std::memory_order_acquire);
            work(job); // published before the generation (release), read after it (acquire)
            finished();
        }
    }

    int threadCount = 1;
    std::vector<std::thread> workers;
    std::mutex runLock; // one run at a time
    std::mutex mutex;   // sleeping and waking, and error
    std::condition_variable wake;
    std::condition_variable done;
    Job job;
    std::atomic<quint64> generation{0};
    std::atomic<int> busy{0};
    std::atomic<int> next{0};
    std::atomic<bool> stopping{false};
    int sleepers = 0;
    std::exception_ptr error;
};

BandRunner::BandRunner(int threadCount) : d(std::make_unique<Private>())
{
    // The caller counts as a thread: 4 means three workers, and 1 means none.
    d->threadCount = threadCount < 1 ? std::max(QThread::idealThreadCount(), 1) : threadCount;
    d->workers.reserve(size_t(d->threadCount - 1));
    for (int i = 1; i < d->threadCount; ++i)
        d->workers.emplace_back([p = d.get()] { p->workerLoop(); });
}

BandRunner::~BandRunner()
{
    {
        // Setting the flag under the mutex keeps a worker from falling asleep just after checking
        // it. The joins must finish before the state they use is freed.
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping.store(true, std::memory_order_release);
    }
    d->wake.notify_all();
    for (std::thread& worker : d->workers)
        worker.join();
}

int BandRunner::threadCount() const noexcept
{
    return d->threadCount;
}

// Returns when all tasks are done. A task must not call this on the same runner, as runLock is
// already held.
void BandRunner::runTasks(int count, void (*function)(void*, int), void* context)
{
    std::lock_guard<std::mutex> runGuard(d->runLock);
    if (count <= 0)
        return;
    // Here an exception leaves at once and the remaining tasks do not run.
    if (d->workers.empty() || count == 1) {
        for (int i = 0; i < count; ++i)
            function(context, i);
        return;
    }
    d->job = Private::Job{function, context, count};
    d->next.store(0, std::memory_order_relaxed);
    // Every worker checks out, even one that got no task, so none still reads job or next when the
    // following run changes them.
    d->busy.store(int(d->workers.size()) + 1, std::memory_order_relaxed);
    d->generation.fetch_add(1, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // A worker either is counted here and woken, or takes the mutex later and sees the new
        // generation.
        if (d->sleepers > 0)
            d->wake.notify_all();
    }
    d->work(d->job);
    d->finished();
    auto allDone = [&] { return d->busy.load(std::memory_order_acquire) == 0; };
    if (!spinUntil(allDone)) {
        std::unique_lock<std::mutex> lock(d->mutex);
        d->done.wait(lock, allDone);
    }
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // The swap also empties the stored error for the next run.
        std::swap(error, d->error);
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace JivImage
