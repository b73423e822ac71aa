/*
 * JivReadWriteLock: a lock that many readers may hold together and one writer alone
 * (lockForRead(), lockForWrite(), tryLockForRead(), tryLockForWrite(), unlock()), held for
 * a scope by JivReadLocker and JivWriteLocker. A waiting writer keeps new readers out, so
 * readers that follow one another closely (passes of several processing threads) never
 * starve a setter. Not recursive: a thread that holds it must not lock it again.
 *
 * It is a POSIX read-write lock, not Qt's: the thread sanitizer intercepts the POSIX calls
 * and so knows what each lock orders, while the distribution's Qt is not instrumented and
 * QReadWriteLock's hand-over under contention is invisible to it (settings written under
 * the lock and read under it were reported as races, and real races hid among them).
 *
 * Life cycle: made unlocked; must be unlocked when destroyed. Thread safety: all of it.
 */
#ifndef JIVREADWRITELOCK_H
#define JIVREADWRITELOCK_H

#include "platform/core/jivcoreglobal.h"

#include <pthread.h>

class JIVCORE_EXPORT JivReadWriteLock
{
public:
    JivReadWriteLock();
    ~JivReadWriteLock();
    JivReadWriteLock(const JivReadWriteLock&) = delete;
    JivReadWriteLock& operator=(const JivReadWriteLock&) = delete;

    void lockForRead();
    void lockForWrite();
    bool tryLockForRead();
    bool tryLockForWrite();
    void unlock();

private:
    pthread_rwlock_t _lock;
};

// Holds the lock for reading from construction to destruction.
class JivReadLocker
{
public:
    explicit JivReadLocker(JivReadWriteLock* lock) : _lock(lock) { _lock->lockForRead(); }
    ~JivReadLocker() { _lock->unlock(); }
    JivReadLocker(const JivReadLocker&) = delete;
    JivReadLocker& operator=(const JivReadLocker&) = delete;

private:
    JivReadWriteLock* _lock;
};

// Holds the lock for writing from construction to destruction.
class JivWriteLocker
{
public:
    explicit JivWriteLocker(JivReadWriteLock* lock) : _lock(lock) { _lock->lockForWrite(); }
    ~JivWriteLocker() { _lock->unlock(); }
    JivWriteLocker(const JivWriteLocker&) = delete;
    JivWriteLocker& operator=(const JivWriteLocker&) = delete;

private:
    JivReadWriteLock* _lock;
};

#endif // JIVREADWRITELOCK_H
