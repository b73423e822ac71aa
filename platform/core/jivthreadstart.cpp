/*
 * Blocks the caller on a condition variable until a directly connected slot has run setup in the
 * new thread.
 */
#include "platform/core/jivthreadstart.h"

#include <QObject>
#include <QThread>
#include <condition_variable>
#include <mutex>

void jivStartThread(QThread* thread, QObject* context, const std::function<void()>& setup)
{
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    const QMetaObject::Connection connection = QObject::connect(thread, &QThread::started, context, [&] {
        setup();
        std::lock_guard lock(mutex);
        ran = true;
        // Notifies under the lock, so the caller cannot return and destroy done during the call.
        done.notify_one();
    }, Qt::DirectConnection);
    thread->start();
    std::unique_lock lock(mutex);
    done.wait(lock, [&ran] { return ran; });
    QObject::disconnect(connection);
}
