/*
 * Jiv::Clock: the process-wide source of "now".
 *
 * Two readings: a monotonic one for stopwatches (JivTimer) and the UTC wall clock for
 * time stamps (Jiv::currentDateTimeUtc(), used wherever the system stamps products and
 * observations). Production uses the system clocks. Tests install a TestClock
 * (tests/support/testclock.h), which they set and advance by hand, so that times become
 * deterministic.
 *
 * Life cycle: setClock() installs a clock the caller keeps alive until it is replaced;
 * nullptr restores the system clock.
 *
 * Thread safety: reading the clock is safe from any thread. Replace the clock only while
 * no other thread reads it (at the start or end of a test).
 */
#ifndef JIVCLOCK_H
#define JIVCLOCK_H

#include "platform/core/jivcoreglobal.h"
#include <QDateTime>

namespace Jiv {

class JIVCORE_EXPORT Clock
{
public:
    virtual ~Clock();
    // Nanoseconds on a monotonic time line with an arbitrary origin.
    virtual qint64 monotonicNanoseconds() const = 0;
    // The wall clock as a UTC date-time.
    virtual QDateTime currentDateTimeUtc() const = 0;
};

// The installed clock (the system clock unless a test replaced it).
JIVCORE_EXPORT const Clock& clock();
// Installs clock (nullptr: the system clock); returns the clock installed before.
JIVCORE_EXPORT const Clock* setClock(const Clock* clock);

JIVCORE_EXPORT qint64 monotonicNanoseconds();
JIVCORE_EXPORT qint64 monotonicMilliseconds();
JIVCORE_EXPORT QDateTime currentDateTimeUtc();

} // namespace Jiv

#endif // JIVCLOCK_H
