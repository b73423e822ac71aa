/*
 * JivTimer: a stopwatch over the layer clock (Jiv::Clock), so that tests can drive it.
 *
 * Started when made. restart() starts it again from 0 (and returns the milliseconds it
 * had); stop() freezes the reading, which stays until the next restart(); isRunning()
 * tells which. milliseconds(), seconds() and minutes() read the elapsed time.
 *
 * Thread safety: a plain value; one timer is used by one thread at a time.
 */
#ifndef JIVTIMER_H
#define JIVTIMER_H

#include "platform/core/jivcoreglobal.h"
#include <QtGlobal>

class JIVCORE_EXPORT JivTimer
{
public:
    JivTimer();

    qint64 restart();
    void stop();
    bool isRunning() const { return _running; }

    qint64 nanoseconds() const;
    qint64 milliseconds() const { return nanoseconds() / 1000000; }
    double seconds() const { return double(nanoseconds()) / 1e9; }
    double minutes() const { return seconds() / 60.0; }

private:
    qint64 _start = 0;
    qint64 _stopped = 0; // elapsed nanoseconds when stopped
    bool _running = true;
};

#endif // JIVTIMER_H
