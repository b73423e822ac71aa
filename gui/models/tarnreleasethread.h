/*
 * TarnReleaseThread: destroys, in a thread of its own, what the live model lets go of
 * (defects with their images and masks, side edges, whole products), so that a tick that
 * releases tens of thousands of observations costs the GUI thread the moving of a few
 * containers instead of the freeing of every block.
 *
 * release(value, bytes, limit) takes the value over (by move) and destroys it in the
 * worker, in the order handed over. bytes is what the value holds; it counts in
 * pendingBytes() until the value is destroyed. When more than limit bytes already wait (a
 * worker that fell that far behind), the value is destroyed at once in the calling thread
 * instead, so that memory waiting to be freed stays bounded.
 *
 * Life cycle: the worker starts with the first release; the destructor lets it destroy
 * what is queued and joins it.
 *
 * Thread safety: release(), waitForIdle() and the destructor from the owner's thread;
 * pendingBytes() from any. One mutex guards the queue. A value must be safe to destroy in
 * another thread once the owner has handed it over (observations share their records
 * with atomic counts, matrix blocks return to a locked pool).
 */
#ifndef TARNRELEASETHREAD_H
#define TARNRELEASETHREAD_H

#include "gui/application/tarngui_global.h"

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

class TARNGUI_EXPORT TarnReleaseThread
{
public:
    TarnReleaseThread();
    ~TarnReleaseThread();
    TarnReleaseThread(const TarnReleaseThread&) = delete;
    TarnReleaseThread& operator=(const TarnReleaseThread&) = delete;

    template<class T>
    void release(T&& value, quint64 bytes, quint64 limit)
    {
        using Value = std::decay_t<T>;
        static_assert(!std::is_lvalue_reference_v<T>, "release() takes the value over: pass it with std::move");
        if (pendingBytes() > limit) {
            const Value gone(std::move(value));
            return;
        }
        enqueue(std::make_unique<Holder<Value>>(std::move(value)), bytes);
    }

    // The bytes handed over and not yet destroyed.
    quint64 pendingBytes() const { return _pending.load(std::memory_order_relaxed); }
    // Returns once everything handed over is destroyed.
    void waitForIdle();

private:
    struct Garbage
    {
        virtual ~Garbage() = default;
        quint64 bytes = 0;
    };
    template<class T>
    struct Holder final : Garbage
    {
        explicit Holder(T&& v) : value(std::move(v)) {}
        T value;
    };

    void enqueue(std::unique_ptr<Garbage> garbage, quint64 bytes);
    void run();

    std::mutex _mutex;
    std::condition_variable _work;
    std::condition_variable _idle;
    std::deque<std::unique_ptr<Garbage>> _queue;
    std::atomic<quint64> _pending{0};
    bool _busy = false;
    bool _stopping = false;
    // A std::thread: its join orders the worker's end before the owner's next use of the
    // memory, as the thread sanitizer sees it.
    std::thread _thread;
};

#endif // TARNRELEASETHREAD_H
