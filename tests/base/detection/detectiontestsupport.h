// Test support of the detectors: frames as image observations. The tap (which may be fed
// from several threads) and the recorder that keeps the objects and frames arriving on
// its inputs in one sequence are those of basetestgraph.h.
#ifndef DETECTIONTESTSUPPORT_H
#define DETECTIONTESTSUPPORT_H

#include "tests/base/basetestgraph.h"
#include "core/observation/tarnimageobservation.h"


namespace DetectionTest {

// A frame observation at row y with the rectangle ROI roi (none with withRoi false).
template<class T>
TarnImageObservation frame(const JivMatrix<T>& image, unsigned int y, const JivRectangle<int>& roi,
                           bool withRoi = true)
{
    TarnImageObservation observation(JivVariant(image), 0, y);
    if (withRoi)
        observation.setRoi(roi);
    return observation;
}

inline JivVariant variant(const TarnImageObservation& observation)
{
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

inline TarnImageObservation imageOf(const JivVariant& value)
{
    return value.value<TarnImageObservation>();
}

} // namespace DetectionTest

#endif // DETECTIONTESTSUPPORT_H
