/*
 * Counts nanoseconds by hand behind one mutex and serves as the installed clock while it lives, so
 * nested instances must be destroyed in reverse order.
 */
#include "tests/support/testclock.h"

TestClock::TestClock()
    : _wallOrigin(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC)
{
    _previous = Jiv::setClock(this);
}

TestClock::~TestClock()
{
    Jiv::setClock(_previous);
}

qint64 TestClock::monotonicNanoseconds() const
{
    QMutexLocker lock(&_mutex);
    return _monotonic;
}

QDateTime TestClock::currentDateTimeUtc() const
{
    QMutexLocker lock(&_mutex);
    // Integer division drops partial milliseconds: 1,500,000 ns shows as 1 ms, and the rest stays
    // counted.
    return _wallOrigin.addMSecs(_wallNanoseconds / 1000000);
}

void TestClock::advanceMilliseconds(qint64 ms)
{
    advanceNanoseconds(ms * 1000000);
}

void TestClock::advanceNanoseconds(qint64 ns)
{
    QMutexLocker lock(&_mutex);
    _monotonic += ns;
    _wallNanoseconds += ns;
}

void TestClock::setDateTimeUtc(const QDateTime& utc)
{
    QMutexLocker lock(&_mutex);
    _wallOrigin = utc.toUTC();
    // Without this reset, earlier advances would be added to the new origin.
    _wallNanoseconds = 0;
}
