/*
 * TestClock: a clock that tests set and advance by hand; production code sees only the
 * clock interface (Jiv::Clock, platform/core/jivclock.h).
 *
 * While it lives it is the installed clock (Jiv::setClock); its destructor puts back the
 * clock that was installed before. advance() moves both readings, the monotonic and the
 * wall clock, by the same amount; setDateTimeUtc() moves only the wall clock.
 * Initial values: monotonic 0, wall clock 2020-01-01 00:00:00 UTC.
 *
 * Thread safety: readings and changes are locked, so operations running in other
 * threads may read it while the test advances it.
 */
#ifndef TESTCLOCK_H
#define TESTCLOCK_H

#include "platform/core/jivclock.h"
#include <QMutex>

class TestClock final : public Jiv::Clock
{
public:
    TestClock();
    ~TestClock() override;
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    qint64 monotonicNanoseconds() const override;
    QDateTime currentDateTimeUtc() const override;

    void advanceMilliseconds(qint64 ms);
    void advanceNanoseconds(qint64 ns);
    void setDateTimeUtc(const QDateTime& utc);

private:
    mutable QMutex _mutex;
    qint64 _monotonic = 0;
    qint64 _wallNanoseconds = 0; // since the wall clock origin below
    QDateTime _wallOrigin;
    const Jiv::Clock* _previous = nullptr;
};

#endif // TESTCLOCK_H
