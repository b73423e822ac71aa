/*
 * JivReadWriteLock: a lock that many readers may hold together and one writer alone
 * (lockForRead(), lockForWrite(), tryLockForRead(), tryLockForWrite(), unlock()).
 * It is a QReadWriteLock, so QReadLocker and QWriteLocker take it.
 * Not recursive: a thread that holds it must not lock it again.
 */
#ifndef JIVREADWRITELOCK_H
#define JIVREADWRITELOCK_H

#include <QReadWriteLock>

class JivReadWriteLock : public QReadWriteLock
{
public:
    JivReadWriteLock() : QReadWriteLock(QReadWriteLock::NonRecursive) {}
};

#endif // JIVREADWRITELOCK_H
