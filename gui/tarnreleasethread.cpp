/*
 * Destroys queued objects on a worker thread, so that the cost of freeing them does not fall on
 * the caller. enqueue() starts the thread on first use, run() takes the items in order, and the
 * destructor lets it empty the queue before joining it.
 */
#include "gui/tarnreleasethread.h"

#include <QMutexLocker>
#include <QThread>

TarnReleaseThread::TarnReleaseThread() = default;

TarnReleaseThread::~TarnReleaseThread()
{
    if (!_thread)
        return;
    {
        const QMutexLocker lock(&_mutex);
        _stopping = true;
        _work.wakeAll();
    }
    _thread->wait();
    delete _thread;
}

void TarnReleaseThread::waitForIdle()
{
    QMutexLocker lock(&_mutex);
    // _busy covers the item that has left the queue but is still being destroyed.
    while (!_queue.empty() || _busy)
        _idle.wait(&_mutex);
}

void TarnReleaseThread::enqueue(std::unique_ptr<Garbage> garbage, quint64 bytes)
{
    garbage->bytes = bytes;
    // Counted before the item is queued, so run() cannot subtract the bytes first and wrap the
    // unsigned total.
    _pending.fetch_add(bytes, std::memory_order_relaxed);
    const QMutexLocker lock(&_mutex);
    _queue.push_back(std::move(garbage));
    if (!_thread) {
        _thread = QThread::create([this] { run(); });
        _thread->setObjectName(QStringLiteral("TarnReleaseThread"));
        _thread->start();
    }
    _work.wakeOne();
}

void TarnReleaseThread::run()
{
    QMutexLocker lock(&_mutex);
    for (;;) {
        while (_queue.empty() && !_stopping) {
            _idle.wakeAll();
            _work.wait(&_mutex);
        }
        if (_queue.empty())
            return;
        std::unique_ptr<Garbage> garbage = std::move(_queue.front());
        _queue.pop_front();
        _busy = true;
        lock.unlock();
        // The size is read before reset() destroys the item, which happens unlocked so that
        // enqueue() is not held up.
        const quint64 bytes = garbage->bytes;
        garbage.reset();
        _pending.fetch_sub(bytes, std::memory_order_relaxed);
        lock.relock();
        _busy = false;
    }
}
