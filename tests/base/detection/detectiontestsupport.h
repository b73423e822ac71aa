// Test support of the detectors: frames as image observations, a tap that may be fed
// from several threads, and a recorder operation that keeps the objects and frames
// (StartInput / EndInput) arriving on its inputs in one sequence.
#ifndef DETECTIONTESTSUPPORT_H
#define DETECTIONTESTSUPPORT_H

#include "jivdefaultoperation.h"
#include "jivinputsocket.h"
#include "jivoutputsocket.h"
#include "tarnimageobservation.h"

#include <QList>
#include <QStringList>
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

// One independent input per name; every object and frame event is appended to one list
// in arrival order: the object itself, or an invalid variant with the event "S" / "E".
class SequenceRecorder : public JivDefaultOperation
{
    Q_OBJECT
public:
    struct Entry
    {
        QString input;
        JivVariant object;
        QString event;
    };

    explicit SequenceRecorder(const QStringList& inputs)
    {
        int group = -1;
        for (const QString& name : inputs) {
            auto* socket = new JivInputSocket(name);
            socket->setOptional(true);
            socket->setGroupId(group--);
            addSocket(socket);
        }
    }
    void process() override
    {
        const int index = -activeInputGroup() - 1;
        entries.append({socketName(inputAt(index)), inputAt(index)->firstObject(), QString()});
    }
    void syncEvent(JivFlowController::SyncEvent* event) override
    {
        entries.append({socketName(event->input()), JivVariant(),
                        event->type() == JivFlowController::StartInput ? QStringLiteral("S") : QStringLiteral("E")});
    }

    QList<Entry> entries;
};

} // namespace DetectionTest

#endif // DETECTIONTESTSUPPORT_H
