/*
 * Runs a thread in step with its owner: set-up, event loop, then tear-down. start() and finish()
 * block on one condition variable until run() has raised the matching flag under the mutex.
 */
#include "platform/core/jiviothread.h"

JivIoThread::~JivIoThread()
{
    finish({});
}

void JivIoThread::start(std::function<void()> setup)
{
    // Written before the thread exists: its creation orders them before run().
    _setup = std::move(setup);
    _setUp = false;
    _tornDown = false;
    QThread::start();
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _setUp; });
}

void JivIoThread::finish(std::function<void()> tearDown)
{
    if (!isRunning())
        return;
    {
        std::lock_guard lock(_mutex);
        _tearDown = std::move(tearDown);
    }
    // The tear-down must be stored by now, as run() collects it once exec() returns.
    quit();
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return _tornDown; });
    }
    // _tornDown is raised before run() returns, so the thread's real end is awaited here.
    wait();
}

void JivIoThread::run()
{
    if (_setup)
        _setup();
    handBack(&_setUp);
    exec();
    std::function<void()> tearDown;
    {
        std::lock_guard lock(_mutex);
        tearDown = std::move(_tearDown);
    }
    if (tearDown)
        tearDown();
    handBack(&_tornDown);
}

void JivIoThread::handBack(bool* done)
{
    std::lock_guard lock(_mutex);
    *done = true;
    _changed.notify_all();
}
