#include "platform/core/jivlogthrottle.h"

#include "platform/core/jivclock.h"

#include <utility>

JivLogThrottle::JivLogThrottle(int intervalMilliseconds) : _interval(intervalMilliseconds)
{
}

qint64 JivLogThrottle::take()
{
    const qint64 now = Jiv::monotonicMilliseconds();
    if (_lastLine >= 0 && now - _lastLine < _interval) {
        ++_held;
        return 0;
    }
    _lastLine = now;
    return std::exchange(_held, 0) + 1;
}

qint64 JivLogThrottle::takeHeld()
{
    return std::exchange(_held, 0);
}
