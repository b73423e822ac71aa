/*
 * jivStartThread: starts a QThread and runs a set-up function in it before its event loop,
 * returning once the set-up has run.
 *
 * For an object that owns an I/O thread and must know at once whether that thread could
 * set itself up (a socket that listens or connects). A call queued into the thread just
 * started would do the same, but it is ordered only by Qt's event queue, which the thread
 * sanitizer cannot see, and before the thread's event dispatcher exists not even by a
 * wake-up it sees; here the thread's start orders what the caller wrote before the set-up,
 * and a standard lock orders what the set-up wrote before the return.
 *
 * Life cycle: the thread must not be running; context must live in that thread (it bounds
 * the connection to QThread::started, which is dropped once the set-up ran). Thread: the
 * caller's, which blocks until the set-up has run; setup runs in the new thread.
 */
#ifndef JIVTHREADSTART_H
#define JIVTHREADSTART_H

#include "platform/core/jivcoreglobal.h"

#include <functional>

class QObject;
class QThread;

JIVCORE_EXPORT void jivStartThread(QThread* thread, QObject* context, const std::function<void()>& setup);

#endif // JIVTHREADSTART_H
