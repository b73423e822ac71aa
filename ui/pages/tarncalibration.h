/*
 * TarnCalibration: the arithmetic of the camera calibration, apart from the page that
 * asks for the values and writes them (TarnCalibrationPage). Speeds are in metres per
 * minute, lengths in millimetres, line rates in lines per second, periods in
 * microseconds, trigger rates in image lines per encoder pulse.
 *
 * A value that cannot be formed (a line rate that is not positive, an encoder without
 * pulses, a base of 0 to scale from) comes back empty, so the caller refuses the input
 * and writes nothing instead of sending an infinite or zero timing to the camera.
 * Pure functions; any thread.
 */
#ifndef TARNCALIBRATION_H
#define TARNCALIBRATION_H

#include <optional>

namespace TarnCalibration {

// The camera's highest line rate when the engine reports none.
constexpr int defaultMaximumTriggerFrequency = 9500;
// The shortest exposure period the cameras take, and the smallest pixel size.
constexpr int minimumExposurePeriod = 105;
constexpr double minimumPixelSize = 0.001;

// Lines per second that give pixelLength at speed; 0 for a pixel length that is not positive.
double lineRate(double speed, double pixelLength);
// The length the web travels between two lines at the highest line rate and speed.
double pixelLengthMinimum(double maximumSpeed, int maximumTriggerFrequency);
// A pixel size of at least minimumPixelSize.
double pixelSize(double value);

// The free-run period for speed, truncated, at least minimumExposurePeriod.
std::optional<int> exposurePeriod(double speed, double pixelLength);
// The encoder trigger rate for speed.
std::optional<double> triggerRate(double speed, double pixelLength, double encoderPulseFrequency);

// The period and the rate that keep the line speed when the pixel length changes.
std::optional<int> rescaledExposurePeriod(int period, double oldLength, double newLength);
std::optional<double> rescaledTriggerRate(double rate, double oldLength, double newLength);

} // namespace TarnCalibration

#endif // TARNCALIBRATION_H
