/*
 * TarnExposure: the longest exposure a line-scan camera can take, shared by the
 * brightness page (the top of its exposure range) and the calibration page (the ceiling
 * it imposes on the engine's exposure time).
 *
 * For camera type 1 (line scan) it is one line period at the maximum speed, rounded half
 * up: 1,000,000 / (speed in mm/s / pixel length); for any other type, and whenever the
 * speed or the pixel length is not positive (no line period can be formed, so no real
 * ceiling exists), 1,000,000 µs. Pure functions; any thread.
 */
#ifndef TARNEXPOSURE_H
#define TARNEXPOSURE_H

namespace TarnExposure {

constexpr int defaultMaximum = 1000000;

// speed in m/s, pixel length in mm along the material; result in µs.
int maximum(int cameraType, double maximumSpeed, double pixelLength);

} // namespace TarnExposure

#endif // TARNEXPOSURE_H
