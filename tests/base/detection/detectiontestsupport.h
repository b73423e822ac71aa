// Test support of the detectors: frames as image observations and a tap that may be fed
// from several threads. The recorder that keeps the objects and frames arriving on its
// inputs in one sequence is BaseTestRecorder of basetestgraph.h.
#ifndef DETECTIONTESTSUPPORT_H
#define DETECTIONTESTSUPPORT_H

#include "platform/keel/jivoutputsocket.h"
#include "core/observation/tarnimageobservation.h"

#include <QList>
#include <mutex>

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

// Records what an output emits; emissions may come from several threads.
class LockedTap : public JivOutputSocket::Tap
{
public:
    void tapped(const JivVariant& value) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _values.append(value);
    }
    void outputDeleted(JivOutputSocket*) override {}
    QList<JivVariant> values() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _values;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _values.clear();
    }

private:
    mutable std::mutex _mutex;
    QList<JivVariant> _values;
};

} // namespace DetectionTest

#endif // DETECTIONTESTSUPPORT_H
