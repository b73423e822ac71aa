/*
 * Keeps a start time while running and a frozen nanosecond reading once stopped.
 */
#include "platform/core/jivtimer.h"

#include "platform/core/jivclock.h"

JivTimer::JivTimer() : _start(Jiv::monotonicNanoseconds())
{
}

qint64 JivTimer::restart()
{
    const qint64 now = Jiv::monotonicNanoseconds();
    const qint64 elapsed = _running ? now - _start : _stopped;
    _start = now;
    _stopped = 0;
    _running = true;
    // Truncates to whole milliseconds: 1999999 ns gives 1.
    return elapsed / 1000000;
}

void JivTimer::stop()
{
    // A second stop() must not overwrite the frozen reading.
    if (!_running)
        return;
    _stopped = Jiv::monotonicNanoseconds() - _start;
    _running = false;
}

qint64 JivTimer::nanoseconds() const
{
    return _running ? Jiv::monotonicNanoseconds() - _start : _stopped;
}
