/*
 * JivIoThread: the thread of an object that does its I/O in a thread of its own (a socket
 * that listens or connects): a set-up runs in it before its event loop, a tear-down after
 * it, and the owner learns that each has run.
 *
 *     _thread = new JivIoThread;
 *     _context->moveToThread(_thread);
 *     _thread->start([&] { _socket = new QTcpSocket(_context); ... });   // returns once run
 *     ...
 *     _thread->finish([this] { delete _socket; });                        // returns once run
 *     delete _thread;
 *
 * A call queued into the thread would do the same, but only Qt's event queue orders it,
 * which the thread sanitizer cannot see (before the thread's event dispatcher exists it is
 * not even woken through a file descriptor): what the caller wrote before the call and
 * what the call wrote before the caller went on would look unordered. Here the thread's
 * creation orders the set-up after the caller, and a standard lock orders each hand-back.
 *
 * Life cycle: start() once; finish() ends the event loop, runs the tear-down in the thread
 * and waits until the thread has ended; then the object may be deleted. finish() on a
 * thread that does not run does nothing (the tear-down is dropped).
 * Threads: start() and finish() from the owner's thread (never from this one), which
 * blocks until the set-up or tear-down has run; both functions run in this thread.
 */
#ifndef JIVIOTHREAD_H
#define JIVIOTHREAD_H

#include "platform/core/jivcoreglobal.h"

#include <QThread>
#include <condition_variable>
#include <functional>
#include <mutex>

class JIVCORE_EXPORT JivIoThread : public QThread
{
public:
    JivIoThread() = default;
    ~JivIoThread() override;

    void start(std::function<void()> setup);
    void finish(std::function<void()> tearDown);

protected:
    void run() override;

private:
    void handBack(bool* done);

    std::mutex _mutex;
    std::condition_variable _changed;
    std::function<void()> _setup;
    std::function<void()> _tearDown;
    bool _setUp = false;
    bool _tornDown = false;
};

#endif // JIVIOTHREAD_H
