#include "ui/pages/tarnexposure.h"

#include <cmath>
#include <limits>

namespace TarnExposure {

int maximum(int cameraType, double maximumSpeed, double pixelLength)
{
    if (cameraType != 1 || !(maximumSpeed > 0.0) || !(pixelLength > 0.0))
        return defaultMaximum;
    const double period = 1000000.0 / (maximumSpeed * 1000.0 / pixelLength) + 0.5;
    // A period beyond what an int holds (with the gain steps above it) would overflow.
    if (!std::isfinite(period) || period >= double(std::numeric_limits<int>::max() - 1000))
        return defaultMaximum;
    return int(period);
}

} // namespace TarnExposure
