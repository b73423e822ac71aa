/*
 * Puts the POSIX read-write lock calls behind check(), which prints the failing call and aborts,
 * so a caller that gets past a lock or unlock call knows that it worked. The two try calls filter
 * out EBUSY first and report it as false.
 */
#include "platform/core/jivreadwritelock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// A lock that cannot be taken or given back is a broken program, not an error to handle.
void check(int result, const char* what)
{
    if (result == 0)
        return;
    std::fprintf(stderr, "JivReadWriteLock: %s failed (%d)\n", what, result);
    std::abort();
}

} // namespace

JivReadWriteLock::JivReadWriteLock()
{
    pthread_rwlockattr_t attributes;
    check(pthread_rwlockattr_init(&attributes), "pthread_rwlockattr_init");
    // The default kind prefers readers. With this kind, a thread that asks for a second read lock
    // while a writer waits deadlocks.
    check(pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP),
          "pthread_rwlockattr_setkind_np");
    check(pthread_rwlock_init(&_lock, &attributes), "pthread_rwlock_init");
    pthread_rwlockattr_destroy(&attributes);
}

JivReadWriteLock::~JivReadWriteLock()
{
    pthread_rwlock_destroy(&_lock);
}

void JivReadWriteLock::lockForRead()
{
    check(pthread_rwlock_rdlock(&_lock), "pthread_rwlock_rdlock");
}

void JivReadWriteLock::lockForWrite()
{
    check(pthread_rwlock_wrlock(&_lock), "pthread_rwlock_wrlock");
}

bool JivReadWriteLock::tryLockForRead()
{
    const int result = pthread_rwlock_tryrdlock(&_lock);
    // Only a lock held elsewhere is an ordinary false; other errors, such as too many read locks,
    // abort.
    if (result == EBUSY)
        return false;
    check(result, "pthread_rwlock_tryrdlock");
    return true;
}

bool JivReadWriteLock::tryLockForWrite()
{
    const int result = pthread_rwlock_trywrlock(&_lock);
    if (result == EBUSY)
        return false;
    check(result, "pthread_rwlock_trywrlock");
    return true;
}

void JivReadWriteLock::unlock()
{
    check(pthread_rwlock_unlock(&_lock), "pthread_rwlock_unlock");
}
