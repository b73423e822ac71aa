/*
 * Value rules shared by the edge searching operations (TarnEdgeDetector,
 * TarnSheetDetector): whole-number thresholds from doubles and the int range of ROI
 * values computed in 64 bits.
 *
 * Pure inline functions.
 */
#ifndef TARNEDGEDETECTORVALUES_H
#define TARNEDGEDETECTORVALUES_H

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <limits>

namespace TarnEdgeDetectorValues {

// The absolute value truncated toward zero, within the int range (NaN counts as 0).
inline int truncatedMagnitude(double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < double(std::numeric_limits<int>::max())))
        return std::isnan(magnitude) ? 0 : std::numeric_limits<int>::max();
    return int(magnitude);
}

inline int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace TarnEdgeDetectorValues

#endif // TARNEDGEDETECTORVALUES_H
