/*
 * Answers time queries through one atomic pointer, where null stands for the system clock. The
 * free functions go through clock() at each call, so a replacement takes effect at the next
 * reading.
 */
#include "platform/core/jivclock.h"

#include <atomic>
#include <chrono>

namespace {

class SystemClock final : public Jiv::Clock
{
public:
    qint64 monotonicNanoseconds() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    QDateTime currentDateTimeUtc() const override { return QDateTime::currentDateTimeUtc(); }
};

const SystemClock systemClock;
std::atomic<const Jiv::Clock*> installed{nullptr};

} // namespace

namespace Jiv {

Clock::~Clock() = default;

const Clock& clock()
{
    // Pairs with the exchange in setClock(): a thread that sees the new pointer also sees the
    // clock object fully built.
    const Clock* c = installed.load(std::memory_order_acquire);
    return c ? *c : systemClock;
}

const Clock* setClock(const Clock* clock)
{
    const Clock* previous = installed.exchange(clock, std::memory_order_acq_rel);
    return previous;
}

qint64 monotonicNanoseconds()
{
    return clock().monotonicNanoseconds();
}

qint64 monotonicMilliseconds()
{
    // Integer division drops the fraction: 1999999 ns gives 1 ms.
    return clock().monotonicNanoseconds() / 1000000;
}

QDateTime currentDateTimeUtc()
{
    return clock().currentDateTimeUtc();
}

} // namespace Jiv
