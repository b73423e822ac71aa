/*
 * Turns a double into an int by cutting off the fraction, and into nothing where the cast would be
 * undefined.
 */
#include "ui/classifier/tarnexactmatchvalue.h"

#include <cmath>
#include <limits>

namespace TarnExactMatchValue {

std::optional<int> truncated(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // The limits are tested on the truncated value, so 2147483647.9 still gives 2147483647 while
    // 2147483648.0 gives nothing.
    const double whole = std::trunc(value);
    if (whole < double(std::numeric_limits<int>::min()) || whole > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(whole);
}

} // namespace TarnExactMatchValue
