/*
 * Turns web speed and pixel length into line timing, either as a free-run period or as a rate per
 * encoder pulse. Both start from lineRate(); the rescaling functions need no speed, only the old
 * timing and the two lengths.
 */
#include "ui/pages/tarncalibration.h"

#include <QtGlobal>
#include <cmath>
#include <limits>

namespace TarnCalibration {

namespace {

// A period beyond an int (a crawling web) is held at the largest the property takes.
int periodFrom(double microseconds)
{
    // Tested before the cast, because converting a double beyond the range of int is undefined.
    if (microseconds >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return qMax(minimumExposurePeriod, int(microseconds));
}

} // namespace

double lineRate(double speed, double pixelLength)
{
    // The negated comparison also catches NaN.
    if (!(pixelLength > 0.0))
        return 0.0;
    // 60 m/min are 1000 mm/s, so a pixel length of 0.5 mm needs 2000 lines per second.
    return speed / 60.0 * 1000.0 / pixelLength;
}

double pixelLengthMinimum(double maximumSpeed, int maximumTriggerFrequency)
{
    const int frequency = maximumTriggerFrequency > 0 ? maximumTriggerFrequency : defaultMaximumTriggerFrequency;
    return pixelSize(maximumSpeed / 60.0 * 1000.0 / frequency);
}

double pixelSize(double value)
{
    return value > minimumPixelSize ? value : minimumPixelSize;
}

std::optional<int> exposurePeriod(double speed, double pixelLength)
{
    const double rate = lineRate(speed, pixelLength);
    // An infinite rate would otherwise give a period of 0, raised to the minimum as if it were
    // valid.
    if (!(rate > 0.0) || !std::isfinite(rate))
        return std::nullopt;
    return periodFrom(1000000.0 / rate);
}

std::optional<double> triggerRate(double speed, double pixelLength, double encoderPulseFrequency)
{
    const double rate = lineRate(speed, pixelLength);
    if (!(rate > 0.0) || !std::isfinite(rate) || !(encoderPulseFrequency > 0.0))
        return std::nullopt;
    return rate / encoderPulseFrequency;
}

std::optional<int> rescaledExposurePeriod(int period, double oldLength, double newLength)
{
    if (period <= 0 || !(oldLength > 0.0) || !(newLength > 0.0))
        return std::nullopt;
    // The period grows with the length: 500 us at 0.5 mm become 1000 us at 1 mm.
    return periodFrom(newLength * period / oldLength);
}

std::optional<double> rescaledTriggerRate(double rate, double oldLength, double newLength)
{
    if (!(rate > 0.0) || !(oldLength > 0.0) || !(newLength > 0.0))
        return std::nullopt;
    // The rate shrinks instead: 0.5 at 0.5 mm becomes 0.25 at 1 mm.
    return rate * oldLength / newLength;
}

} // namespace TarnCalibration
