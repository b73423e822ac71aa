/*
 * JivLogThrottle: at most one log line per interval for a message that can repeat at the
 * rate of the data (a refusal per image, per connection attempt).
 *
 * Each occurrence calls take(), which answers how many occurrences the line to be written
 * now stands for: 1 for the first, more when occurrences were held back since the last
 * line; 0 when the interval since the last line has not passed yet and this one is held
 * back too. When the work ends, takeHeld() answers what is still held back (0: nothing to
 * say), so that the last line states it.
 *
 * Clock: the layer clock (Jiv::monotonicMilliseconds), so tests that install a test
 * clock decide when the interval has passed.
 *
 * Thread safety: none; the owner serialises the calls (under a lock of its own).
 */
#ifndef JIVLOGTHROTTLE_H
#define JIVLOGTHROTTLE_H

#include "platform/core/jivcoreglobal.h"

#include <QtGlobal>

class JIVCORE_EXPORT JivLogThrottle
{
public:
    static constexpr int defaultIntervalMilliseconds = 10000;

    explicit JivLogThrottle(int intervalMilliseconds = defaultIntervalMilliseconds);

    int intervalMilliseconds() const { return _interval; }

    // Counts one occurrence: the occurrences the line written now stands for, or 0 when
    // no line is due.
    qint64 take();
    // The occurrences held back since the last line; counted as told from then on.
    qint64 takeHeld();

private:
    int _interval;
    qint64 _lastLine = -1;
    qint64 _held = 0;
};

#endif // JIVLOGTHROTTLE_H
