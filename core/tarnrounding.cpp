#include "core/tarnrounding.h"

#include <cmath>
#include <limits>

namespace Tarn {

namespace {

// Truncation of an already integral or fractional double into T without leaving T's
// range: the bounds are compared in double, where both limits of a 32-bit int are exact
// and 2^63 is exact, so the casts below only ever see values inside the range.
template<typename T>
T clampedTruncate(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double low = double(std::numeric_limits<T>::min());
    constexpr double high = double(std::numeric_limits<T>::max());
    if (value <= low)
        return std::numeric_limits<T>::min();
    if (value >= high)
        return std::numeric_limits<T>::max();
    return T(value);
}

// Qt 4's formula: for negative values the integer part of d - 1 is taken first, so that
// the fraction added to 0.5 stays positive and a half rounds up.
template<typename T>
T halfUp(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 0.0)
        return clampedTruncate<T>(value + 0.5);
    const double whole = std::trunc(value - 1.0);
    if (whole <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return clampedTruncate<T>(whole + std::trunc(value - whole + 0.5));
}

} // namespace

int roundHalfUp(double value)
{
    return halfUp<int>(value);
}

qint64 roundHalfUp64(double value)
{
    return halfUp<qint64>(value);
}

qint64 roundHalfAwayFromZero(double value)
{
    return clampedTruncate<qint64>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

int truncateToInt(double value)
{
    return clampedTruncate<int>(value);
}

qint64 truncateToInt64(double value)
{
    return clampedTruncate<qint64>(value);
}

} // namespace Tarn
