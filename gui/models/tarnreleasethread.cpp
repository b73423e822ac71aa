/*
 * Hands garbage from the owner to one worker through a queue guarded by a mutex. Waiting for idle
 * and stopping both rest on that queue being drained.
 */
#include "gui/models/tarnreleasethread.h"

TarnReleaseThread::TarnReleaseThread() = default;

TarnReleaseThread::~TarnReleaseThread()
{
    if (!_thread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _work.notify_all();
    _thread.join();
}

void TarnReleaseThread::waitForIdle()
{
    std::unique_lock<std::mutex> lock(_mutex);
    _idle.wait(lock, [this] { return _queue.empty() && !_busy; });
}

void TarnReleaseThread::enqueue(std::unique_ptr<Garbage> garbage, quint64 bytes)
{
    garbage->bytes = bytes;
    // Counted before queueing; otherwise the worker could subtract first and wrap the unsigned
    // total.
    _pending.fetch_add(bytes, std::memory_order_relaxed);
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        _queue.push_back(std::move(garbage));
        if (!_thread.joinable())
            _thread = std::thread([this] { run(); });
    }
    _work.notify_one();
}

void TarnReleaseThread::run()
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        // Queued garbage also wakes a stopping worker, so the queue is emptied before the thread
        // ends.
        _work.wait(lock, [this] { return _stopping || !_queue.empty(); });
        if (_queue.empty())
            return; // stopping, and nothing left to destroy
        std::unique_ptr<Garbage> garbage = std::move(_queue.front());
        _queue.pop_front();
        // Marks the item that has left the queue but still exists, so waitForIdle() does not
        // return early.
        _busy = true;
        // Destruction runs unlocked, so enqueue() need not wait for it.
        lock.unlock();
        const quint64 bytes = garbage->bytes;
        garbage.reset();
        _pending.fetch_sub(bytes, std::memory_order_relaxed);
        lock.lock();
        _busy = false;
        if (_queue.empty())
            _idle.notify_all();
    }
}
