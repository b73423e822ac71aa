/*
 * Marks defects that recur at a steady distance along the web and passes everything else from the
 * location input on as it came. process() hands each defect to countRepetition(), which compares
 * it with the remembered detections, stores it in the same list and reports whether it was marked.
 * A chain is carried by the stored distance and count of its latest member, so clearing the list
 * ends all chains.
 */
#include "base/tarnrepetitioncounter.h"

#include "platform/keel/jivinputsocket.h"
#include "core/observation/tarnimageobservation.h"
#include "platform/keel/jivoutputsocket.h"

#include <algorithm>
#include <cstdlib>

JIV_DEFINE_META_OBJECT(TarnRepetitionCounter, "TarnRepetitionCounter", 0)

TarnRepetitionCounter::TarnRepetitionCounter()
{
    auto* sync = new JivInputSocket(QStringLiteral("sync"));
    sync->setOptional(true);
    addSocket(sync);
    auto* location = new JivInputSocket(QStringLiteral("location"));
    location->setGroupId(1);
    addSocket(location);
    auto* output = new JivOutputSocket(QStringLiteral("location"));
    output->setGroupId(1);
    addSocket(output);
}

TarnRepetitionCounter::~TarnRepetitionCounter() = default;

void TarnRepetitionCounter::setMaxBufferSize(int size)
{
    // 0 becomes 1 and 5000 becomes 1024. A chain starts from two remembered detections, so a list
    // that holds only one cannot start any.
    _maxBufferSize = std::clamp(size, 1, 1024);
}

void TarnRepetitionCounter::check(bool reset)
{
    JivDefaultOperation::check(reset);
    if (reset)
        _detections.clear();
}

void TarnRepetitionCounter::aboutToChangeState(JivOperation::State newState)
{
    if (newState == JivOperation::Stopped)
        _detections.clear();
    JivDefaultOperation::aboutToChangeState(newState);
}

void TarnRepetitionCounter::syncEvent(JivFlowController::SyncEvent* event)
{
    if (event->type() == JivFlowController::EndInput)
        _detections.clear();
}

// The unsigned subtraction wraps and the cast makes it signed: row 50 against row 4294967196 gives
// 150. A detection further along the web gives a negative distance and is skipped while
// _minDistance is not negative.
TarnRepetitionCounter::DetectionList::const_iterator
TarnRepetitionCounter::findPreviousDetection(DetectionList::const_iterator position, int x, unsigned int y) const
{
    for (; position != _detections.end(); ++position) {
        // 64-bit arithmetic: tolerances and columns are any ints.
        if (qint32(y - position->y) > _minDistance && std::llabs(qint64(position->x) - x) <= _xTolerance)
            break;
    }
    return position;
}

void TarnRepetitionCounter::putToFifo(const Detection& detection)
{
    _detections.push_front(detection);
    if (int(_detections.size()) > _maxBufferSize)
        _detections.pop_back();
}

void TarnRepetitionCounter::markRepetitive(TarnLocationObservation& observation, int distance, int count)
{
    // The distance is kept as measured: after a missed occurrence the doubled value is stored, and
    // the count still rises by one.
    putToFifo({observation.x(), observation.y(), distance, count});
    observation.setData(Tarn::RepetitionDistanceRole, JivVariant(distance * observation.yResolution()));
    observation.setData(Tarn::RepetitionCountRole, JivVariant(count));
}

bool TarnRepetitionCounter::sameDistance(qint64 distance, qint64 previous) const
{
    // The half distance accepts one missed occurrence; the division truncates toward zero.
    return std::llabs(distance - previous) <= _yTolerance || std::llabs(distance / 2 - previous) <= _yTolerance;
}

void TarnRepetitionCounter::process()
{
    if (activeInputGroup() == 0)
        return;
    const JivVariant object = readInput(1);
    if (!Tarn::isLocationObservationType(object.type())) {
        emitObject(object, 0);
        return;
    }
    // The defect keeps its kind (a defect image stays one); only its data map changes.
    if (object.type() == Tarn::ImageObservation) {
        TarnImageObservation defect = object.value<TarnImageObservation>();
        // The call is needed for every defect, marked or not, because it also stores the defect
        // for later comparisons.
        if (countRepetition(defect))
            emitObject(JivVariant::fromValue(defect, object.type()), 0);
        else
            emitObject(object, 0);
        return;
    }
    TarnLocationObservation defect = object.value<TarnLocationObservation>();
    if (countRepetition(defect))
        emitObject(JivVariant::fromValue(defect, object.type()), 0);
    else
        emitObject(object, 0);
}

// With the default settings and one column, rows 1000 and 1500 pass unmarked, row 2010 gets count
// 3 (510 against 500) and row 2500 gets count 4 (490 against 510).
bool TarnRepetitionCounter::countRepetition(TarnLocationObservation& defect)
{
    const int x = defect.x();
    const unsigned int y = defect.y();
    const auto first = findPreviousDetection(_detections.cbegin(), x, y);
    if (first != _detections.cend()) {
        const qint32 d1 = qint32(y - first->y);
        // The count is tested first because an unmarked detection holds distance -1, which a large
        // tolerance could match.
        if (first->count > 0 && sameDistance(d1, first->distance)) {
            markRepetitive(defect, d1, first->count + 1);
            return true;
        }
        // The older detection is compared with the column of the new defect, not with that of the
        // first match.
        const auto second = findPreviousDetection(std::next(first), x, first->y);
        if (second != _detections.cend() && sameDistance(d1, qint32(first->y - second->y))) {
            markRepetitive(defect, d1, 3);
            return true;
        }
    }
    putToFifo({x, y, -1, 0});
    return false;
}
