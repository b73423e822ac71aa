/*
 * The one conversion of an exact-match test's value to the small whole number it stands
 * for in the editors (a lane, a shade class): truncation toward zero, as the engine's
 * values are meant. Stored rules may carry any double (the default value is NaN), so a
 * value that is not finite or lies outside the int range converts to nothing instead of
 * being truncated (which would be undefined).
 *
 * Thread safety: a pure function.
 */
#ifndef TARNEXACTMATCHVALUE_H
#define TARNEXACTMATCHVALUE_H

#include <optional>

namespace TarnExactMatchValue {

std::optional<int> truncated(double value);

} // namespace TarnExactMatchValue

#endif // TARNEXACTMATCHVALUE_H
