#include "platform/database/jivdatabasethread.h"

#include <QThread>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace {

struct Job
{
    const std::function<void()>* task = nullptr;
    std::exception_ptr error;
    bool done = false;
    // A posted task: the job owns it and nobody waits for it.
    std::function<void()> owned;
    bool posted = false;
};

} // namespace

struct JivDatabaseThread::Private
{
    QString name;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::deque<Job*> jobs;
    bool stopping = false;
    std::unique_ptr<QThread> thread;

    void startLocked()
    {
        if (thread)
            return;
        stopping = false;
        thread.reset(QThread::create([this] { loop(); }));
        thread->setObjectName(name);
        thread->start();
    }

    void loop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty())
                return; // stopping, and nothing left to do
            Job* job = jobs.front();
            jobs.pop_front();
            lock.unlock();
            try {
                (*job->task)();
            } catch (...) {
                job->error = std::current_exception();
            }
            lock.lock();
            if (job->posted) {
                delete job;
                continue;
            }
            job->done = true;
            finished.notify_all();
        }
    }
};

JivDatabaseThread::JivDatabaseThread(const QString& name)
    : d(std::make_unique<Private>())
{
    d->name = name;
}

JivDatabaseThread::~JivDatabaseThread()
{
    stop();
}

void JivDatabaseThread::run(const std::function<void()>& task)
{
    if (isCurrentThread()) {
        task();
        return;
    }
    Job job;
    job.task = &task;
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        d->startLocked();
        d->jobs.push_back(&job);
        d->wake.notify_one();
        d->finished.wait(lock, [&job] { return job.done; });
    }
    if (job.error)
        std::rethrow_exception(job.error);
}

void JivDatabaseThread::post(std::function<void()> task)
{
    auto* job = new Job;
    job->owned = std::move(task);
    job->task = &job->owned;
    job->posted = true;
    std::unique_lock<std::mutex> lock(d->mutex);
    d->startLocked();
    d->jobs.push_back(job);
    d->wake.notify_one();
}

bool JivDatabaseThread::isCurrentThread() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->thread && d->thread.get() == QThread::currentThread();
}

bool JivDatabaseThread::isRunning() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->thread != nullptr;
}

QThread* JivDatabaseThread::thread() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->thread.get();
}

void JivDatabaseThread::stop()
{
    std::unique_ptr<QThread> thread;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!d->thread)
            return;
        d->stopping = true;
        d->wake.notify_all();
        thread = std::move(d->thread);
    }
    // The loop finishes the tasks already handed in before it ends.
    thread->wait();
    // The loop's last act is to release the mutex; taking it once more orders everything the
    // thread did before whatever our caller does next (destroying us, say) also for tools that
    // do not see through QThread::wait().
    std::lock_guard<std::mutex> lock(d->mutex);
}
