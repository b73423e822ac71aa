/*
 * Decides per occurrence whether a log line is due, adding up those in between so that the next
 * line can state them. Shared keeps one such counter per key under a mutex.
 */
#include "platform/core/jivlogthrottle.h"

#include "platform/core/jivclock.h"

#include <utility>

JivLogThrottle::JivLogThrottle(int intervalMilliseconds) : _interval(intervalMilliseconds)
{
}

qint64 JivLogThrottle::take(qint64 occurrences)
{
    const qint64 now = Jiv::monotonicMilliseconds();
    // _lastLine is -1 until the first line. With an interval of 10000 and a line at 5000, an
    // occurrence at 8000 is held; one at 15000 returns 1 + 1 = 2.
    if (_lastLine >= 0 && now >= _lastLine && now - _lastLine < _interval) {
        _held += occurrences;
        return 0;
    }
    _lastLine = now;
    return std::exchange(_held, 0) + occurrences;
}

qint64 JivLogThrottle::takeHeld()
{
    // _lastLine stays, so telling the held count does not restart the interval.
    return std::exchange(_held, 0);
}

QString JivLogThrottle::note(qint64 occurrences)
{
    if (occurrences <= 1)
        return QString();
    return QStringLiteral(" (%1 times since the last such line)").arg(occurrences);
}

JivLogThrottle::Shared::Shared(int intervalMilliseconds) : _interval(intervalMilliseconds)
{
}

qint64 JivLogThrottle::Shared::take(const QByteArray& key, qint64 occurrences)
{
    std::lock_guard lock(_mutex);
    auto it = _throttles.find(key);
    if (it == _throttles.end())
        it = _throttles.insert(key, JivLogThrottle(_interval));
    return it->take(occurrences);
}

qint64 JivLogThrottle::Shared::takeHeld(const QByteArray& key)
{
    std::lock_guard lock(_mutex);
    auto it = _throttles.find(key);
    // Asking for an unknown key adds no entry.
    return it == _throttles.end() ? 0 : it->takeHeld();
}

JivLogThrottle::Shared& JivLogThrottle::Shared::process()
{
    // Never destroyed: a line may be logged during static destruction.
    static auto* shared = new Shared;
    return *shared;
}
