/*
 * Rounding and truncation of doubles to integers, the way the system's formats expect.
 *
 * The stored and shown numbers of the system were defined with Qt 4's qRound, which
 * rounds every half toward plus infinity (2.5 -> 3, -2.5 -> -2); Qt 6's qRound rounds
 * halves away from zero instead. roundHalfUp reproduces the old rule; never call Qt's
 * qRound where a format depends on the result. roundHalfAwayFromZero is the other rule
 * some setters use (+0.5 or -0.5, then truncate).
 *
 * None of these has undefined behaviour for any input: values beyond the target range
 * are clamped to it and a NaN gives 0. Data from files and peers may hold anything.
 * All functions are pure and thread-safe.
 */
#ifndef TARNROUNDING_H
#define TARNROUNDING_H

#include "core/tarncore_global.h"

namespace Tarn {

// Qt 4's qRound in 32 bits: halves toward plus infinity.
TARNCORE_EXPORT int roundHalfUp(double value);
// The same rule in 64 bits.
TARNCORE_EXPORT qint64 roundHalfUp64(double value);
// Halves away from zero: 2.5 -> 3, -2.5 -> -3.
TARNCORE_EXPORT qint64 roundHalfAwayFromZero(double value);
// Truncation toward zero, clamped to the target range; NaN gives 0.
TARNCORE_EXPORT int truncateToInt(double value);
TARNCORE_EXPORT qint64 truncateToInt64(double value);

} // namespace Tarn

#endif // TARNROUNDING_H
