/*
 * JivImage::BandRunner: runs the row bands of one frame on a fixed set of threads.
 *
 * Concept: run(count, task) calls task(0) .. task(count - 1), each exactly once, spread
 * over the runner's worker threads and the calling thread, and returns when all have
 * returned. Workers are started by the constructor and wait between runs, so a run
 * allocates nothing and costs two wake-ups. The first exception a task throws is
 * rethrown by run() once every task has finished.
 *
 * Life cycle: threadCount() threads take part in a run (the caller included); a runner
 * made with 1 runs everything on the calling thread. The destructor stops the workers;
 * no run may be in progress then.
 *
 * Threads: runs from several threads are served one after another (a lock); tasks of
 * one run execute concurrently and must only share read-only data.
 */
#ifndef JIVBANDRUNNER_H
#define JIVBANDRUNNER_H

#include "platform/image/jivimageglobal.h"
#include <memory>
#include <type_traits>

namespace JivImage {

class JIVIMAGE_EXPORT BandRunner
{
public:
    // threadCount < 1 means QThread::idealThreadCount().
    explicit BandRunner(int threadCount = 0);
    ~BandRunner();
    BandRunner(const BandRunner&) = delete;
    BandRunner& operator=(const BandRunner&) = delete;

    int threadCount() const noexcept;

    template<class F>
    void run(int count, F&& task)
    {
        using Task = std::remove_reference_t<F>;
        runTasks(count, [](void* context, int index) { (*static_cast<Task*>(context))(index); },
                 const_cast<void*>(static_cast<const void*>(std::addressof(task))));
    }

private:
    void runTasks(int count, void (*function)(void*, int), void* context);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace JivImage

#endif // JIVBANDRUNNER_H
