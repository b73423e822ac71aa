#include "base/tarndetectionjoiner.h"
#include "base/tarnsettingcheck.h"

#include "platform/core/jivclock.h"
#include "platform/core/jiverrormessages.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/core/jivneighbors.h"
#include "platform/keel/jivoutputsocket.h"
#include "base/tarnbaselog.h"
#include "base/tarnneighborgrid.h"

#include <QTimerEvent>

#include <algorithm>
#include <utility>

namespace {

// The smallest rectangle holding both; a running rectangle without area is replaced, and
// the new one takes part even when it is empty (it then widens to its corner point).
JivRectangle<int> unite(const JivRectangle<int>& running, const JivRectangle<int>& next)
{
    if (running.width < 1 || running.height < 1)
        return next;
    const qint64 x = std::min(running.x, next.x);
    const qint64 y = std::min(running.y, next.y);
    const qint64 right = std::max(qint64(running.x) + running.width, qint64(next.x) + next.width);
    const qint64 bottom = std::max(qint64(running.y) + running.height, qint64(next.y) + next.height);
    auto clampInt = [](qint64 v) { return int(std::clamp<qint64>(v, INT_MIN, INT_MAX)); };
    return JivRectangle<int>(int(x), int(y), clampInt(right - x), clampInt(bottom - y));
}

qint64 area(const JivRectangle<int>& r)
{
    return qint64(r.width) * r.height;
}

[[noreturn]] void throwSizeMismatch()
{
    throw JivInvalidArgumentException(Jiv::sizeMismatchErrorMessage(), QString());
}

} // namespace

JIV_DEFINE_META_OBJECT(TarnDetectionJoiner, "TarnDetectionJoiner", 0)

TarnDetectionJoiner::TarnDetectionJoiner()
{
    auto* sync = new JivInputSocket(QStringLiteral("sync"));
    sync->setOptional(true);
    addSocket(sync);
    auto* observation = new JivInputSocket(QStringLiteral("observation"));
    observation->setGroupId(1);
    addSocket(observation);
    addSocket(new JivOutputSocket(QStringLiteral("observation")));
    setProtectionLevel("delay", 2);
    _timerId = startTimer(tickMilliseconds);
}

TarnDetectionJoiner::~TarnDetectionJoiner() = default;

void TarnDetectionJoiner::setDelay(int milliseconds)
{
    _delay = milliseconds > 0 && milliseconds < tickMilliseconds ? tickMilliseconds : milliseconds;
}

void TarnDetectionJoiner::setDistance(double millimetres)
{
    if (!TarnSettingCheck::finite(this, "distance", millimetres))
        return;
    _distance = millimetres;
    _squaredDistance = millimetres * millimetres;
}

void TarnDetectionJoiner::check(bool reset)
{
    JivDefaultOperation::check(reset);
    // A new run counts its rows from 0 again; fragments of the last one (a run that ended
    // without its final flush) would join across the whole distance between the two.
    if (reset)
        releaseUnjoined();
    if (_delay < 0 && !inputAt(0)->isConnected())
        throw JivExecutionException(tr("Delay cannot be disabled if the sync input is not connected."), QString());
}

void TarnDetectionJoiner::process()
{
    if (activeInputGroup() != 1)
        return;
    const JivVariant object = readInput(1);
    if (object.type() == Tarn::ImageObservation) {
        const TarnImageObservation observation = object.value<TarnImageObservation>();
        if (observation.image().isMatrix()) {
            if (_delay != 0 && !isLarge(observation)) {
                addToBuffer(observation);
                return;
            }
            // What leaves has pixels of its own: the detector's crops are views of the
            // camera's frames, which must not wait for what keeps defects (the combiner
            // until the cutter, the image writer until stored).
            emitObservation(withOwnPixels(observation));
            return;
        }
    }
    emitObject(object, 0);
}

void TarnDetectionJoiner::syncEvent(JivFlowController::SyncEvent* event)
{
    if (event->type() == JivFlowController::StartInput) {
        startMany(0, -1);
        return;
    }
    joinNeighbors(QDateTime());
    endMany(0, -1);
}

void TarnDetectionJoiner::operationStopped()
{
    {
        JivWriteLocker lock(&processLock());
        try {
            joinNeighbors(QDateTime());
        } catch (const std::exception& e) {
            logCritical("%s", e.what());
        }
        // A run ends here: what a failed flush left must not meet the next run's rows,
        // which start again from 0.
        releaseUnjoined();
    }
    JivDefaultOperation::operationStopped();
}

void TarnDetectionJoiner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != _timerId) {
        JivDefaultOperation::timerEvent(event);
        return;
    }
    JivWriteLocker lock(&processLock());
    if (state() != Running)
        return;
    const bool clockDriven = _delay >= 0 && _flushClock.milliseconds() >= _delay;
    if (!clockDriven && _bufferedBytes <= byteLimit)
        return;
    // Nothing may leave a timer handler by exception: Qt's event dispatch is no place for it.
    try {
        joinNeighbors(Jiv::currentDateTimeUtc());
    } catch (const std::exception& e) {
        logCritical("%s", e.what());
    }
    _flushClock.restart();
}

void TarnDetectionJoiner::releaseUnjoined()
{
    const QList<TarnImageObservation> left = std::exchange(_buffer, {});
    _bufferedBytes = 0;
    for (const TarnImageObservation& observation : left)
        emitObservation(observation);
}

void TarnDetectionJoiner::addToBuffer(const TarnImageObservation& observation)
{
    const TarnImageObservation copy = withOwnPixels(observation);
    _bufferedBytes += copy.bytesReserved();
    _buffer.append(copy);
}

TarnImageObservation TarnDetectionJoiner::withOwnPixels(const TarnImageObservation& observation)
{
    TarnImageObservation copy(observation);
    copy.detachImage();
    // The mask too, when it is a view (of the detector's marking buffer): a fragment of a
    // few pixels would keep a whole window's marks alive. A mask always has its ROI's size.
    const JivMatrix<uchar> mask = copy.roiMask();
    const JivMatrix<int> roi = copy.roi();
    if (mask.isReference() && roi.rows() == 1 && roi.columns() >= 4 && roi.at(0, 2) == mask.columns()
        && roi.at(0, 3) == mask.rows()) {
        JivMatrix<uchar> own = mask;
        own.detach();
        copy.setRoiMask(own);
    }
    return copy;
}

qint64 TarnDetectionJoiner::maximumRunArea() const
{
    return 2 * std::min<qint64>(_sizeThreshold, maximumJoinedPixels);
}

bool TarnDetectionJoiner::isLarge(const TarnLocationObservation& observation) const
{
    return qint64(observation.width()) * observation.length() >= _sizeThreshold;
}

bool TarnDetectionJoiner::isDue(const TarnImageObservation& observation, const QDateTime& time) const
{
    // A null time gives age -1 and limit -1: everything is due.
    const qint64 limit = time.isValid() ? qint64(_delay) - tickMilliseconds : -1;
    return observation.age(time) >= limit;
}

void TarnDetectionJoiner::emitObservation(const TarnImageObservation& observation)
{
    emitObject(JivVariant::fromValue(observation, Tarn::ImageObservation), 0);
}

void TarnDetectionJoiner::joinNeighbors(const QDateTime& time)
{
    if (_buffer.isEmpty())
        return;
    const int count = int(_buffer.size());

    // The smallest row through the signed 32-bit difference, right across a wrap of the
    // row counter.
    unsigned int minY = _buffer.first().y();
    for (const TarnImageObservation& observation : std::as_const(_buffer))
        if (qint32(minY - observation.y()) >= 0)
            minY = observation.y();

    QList<JivRectangle<double>> rectangles;
    rectangles.reserve(count);
    for (const TarnImageObservation& observation : std::as_const(_buffer))
        rectangles.append(observation.mmRoiLocation(minY));

    const QList<QPair<int, int>> pairs = TarnNeighborGrid::neighborPairs(rectangles, _squaredDistance);
    QList<bool> marked(count, false);
    QList<TarnImageObservation> merged;
    if (!pairs.isEmpty()) {
        for (const QPair<int, int>& pair : pairs) {
            marked[pair.first] = true;
            marked[pair.second] = true;
        }
        const QList<QList<int>> groups = Jiv::findNeighbors(pairs);
        for (const QList<int>& group : groups)
            joinNeighbors(group, merged);
    }

    QList<TarnImageObservation> kept;
    kept.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (marked.at(i))
            continue;
        const TarnImageObservation& observation = _buffer.at(i);
        if (isLarge(observation) || isDue(observation, time))
            emitObservation(observation);
        else
            kept.append(observation);
    }
    for (const TarnImageObservation& observation : std::as_const(merged)) {
        if (isLarge(observation) || isDue(observation, time))
            emitObservation(observation);
        else
            kept.append(observation);
    }
    qint64 bytes = 0;
    for (const TarnImageObservation& observation : std::as_const(kept))
        bytes += observation.bytesReserved();
    // Over the hard bound: the oldest leave as they are, young or not.
    qsizetype released = 0;
    if (bytes > maximumBufferedBytes) {
        while (released < kept.size() && bytes > byteLimit) {
            bytes -= kept.at(released).bytesReserved();
            emitObservation(kept.at(released++));
        }
        kept.remove(0, released);
    }
    _buffer = kept;
    _bufferedBytes = bytes;
}

void TarnDetectionJoiner::joinNeighbors(const QList<int>& group, QList<TarnImageObservation>& results)
{
    QList<TarnImageObservation> members;
    members.reserve(group.size());
    for (int index : group)
        members.append(_buffer.at(index));

    // Runs: consecutive members whose union stays below sizeThreshold pixels (the member
    // that reaches it closes the run). Rows are counted from the run's first member. A
    // member that would take the union beyond maximumRunArea() (one far away along or
    // across the material, as a distance that joins everything finds) closes the run
    // before it and opens the next: the composed image is never larger than that.
    const qint64 cut = maximumRunArea();
    bool open = false;
    int start = 0;
    unsigned int base = 0;
    bool hasRoi = false;
    JivRectangle<int> rectangle;
    const int count = int(members.size());
    for (int k = 0; k < count; ++k) {
        const TarnImageObservation& member = members.at(k);
        JivRectangle<int> location = member.location();
        JivRectangle<int> grown;
        if (open) {
            location.y = qint32(member.y() - base);
            grown = unite(rectangle, location);
            if (area(grown) > cut) {
                appendRun(members, start, k - start, rectangle, base, hasRoi, results);
                open = false;
            }
        }
        if (!open) {
            open = true;
            start = k;
            base = member.y();
            location.y = 0;
            rectangle = location;
            hasRoi = member.hasRoi();
        } else {
            rectangle = grown;
            hasRoi = hasRoi || member.hasRoi();
        }
        if (k == count - 1 || area(rectangle) >= _sizeThreshold) {
            appendRun(members, start, k - start + 1, rectangle, base, hasRoi, results);
            open = false;
        }
    }
}

void TarnDetectionJoiner::appendRun(QList<TarnImageObservation>& members, int start, int count,
                                    JivRectangle<int> rectangle, unsigned int base, bool hasRoi,
                                    QList<TarnImageObservation>& results)
{
    if (count == 1) {
        results.append(members.at(start));
        return;
    }
    // Only runs of one pixel type are merged; reading a fragment as another type would
    // reinterpret its bytes.
    const quint32 pixelType = members.at(start).image().type();
    bool oneType = pixelType == JivVariant::UCharMatrix || pixelType == JivVariant::IntMatrix;
    for (int k = start + 1; oneType && k < start + count; ++k)
        oneType = members.at(k).image().type() == pixelType;
    if (oneType) {
        rectangle.y = qint32(base + unsigned(rectangle.y));
        try {
            TarnImageObservation* first = &members[start];
            if (pixelType == JivVariant::UCharMatrix)
                joinNeighbors<uchar>(rectangle, first, count, hasRoi);
            else
                joinNeighbors<int>(rectangle, first, count, hasRoi);
            results.append(*first);
            return;
        } catch (const std::exception& e) {
            // A member that does not fit its place (inconsistent input): better unmerged
            // than lost.
            logWarning("%s", e.what());
        }
    }
    for (int k = start; k < start + count; ++k)
        results.append(members.at(k));
}

template<class T>
void TarnDetectionJoiner::joinNeighbors(const JivRectangle<int>& rectangle, TarnImageObservation* first, int count,
                                        bool hasRoi)
{
    if (rectangle.width < 0 || rectangle.height < 0)
        throwSizeMismatch();
    JivMatrix<T> image(rectangle.height, rectangle.width);
    JivMatrix<uchar> mask;
    if (hasRoi)
        mask = JivMatrix<uchar>(rectangle.height, rectangle.width);
    JivRectangle<int> roiUnion;
    for (int k = 0; k < count; ++k) {
        const TarnImageObservation& member = first[k];
        const qint64 column = qint64(member.x()) - rectangle.x;
        const int dy = qint32(member.y() - unsigned(rectangle.y));
        if (column < 0 || column > rectangle.width || dy < 0 || dy > rectangle.height)
            throwSizeMismatch();
        const int dx = int(column);
        const JivMatrix<T> pixels = member.image().template value<JivMatrix<T>>();
        if (!pixels.isEmpty()) {
            if (qint64(dx) + pixels.columns() > rectangle.width || qint64(dy) + pixels.rows() > rectangle.height)
                throwSizeMismatch();
            JivMatrix<T> place = image.createReference(dy, dx, pixels.rows(), pixels.columns());
            place.orFrom(pixels);
        }
        if (hasRoi) {
            JivRectangle<int> roi = member.roiRectangle();
            roi.x += dx;
            roi.y += dy;
            roiUnion = unite(roiUnion, roi);
            member.drawRoiMask(mask, dx, dy);
        }
    }

    JivMatrix<uchar> roiMask;
    if (hasRoi) {
        if (roiUnion.x < 0 || roiUnion.y < 0 || roiUnion.width < 0 || roiUnion.height < 0
            || qint64(roiUnion.x) + roiUnion.width > rectangle.width
            || qint64(roiUnion.y) + roiUnion.height > rectangle.height)
            throwSizeMismatch();
        if (roiUnion.width > 0 && roiUnion.height > 0) {
            roiMask = mask.createReference(roiUnion.y, roiUnion.x, roiUnion.height, roiUnion.width);
            roiMask.detach();
        }
    }
    first->setImage(JivVariant(image));
    first->setLocation(rectangle);
    first->setRoiMask(roiMask);
    if (hasRoi)
        first->setRoi(roiUnion);
}

template void TarnDetectionJoiner::joinNeighbors<uchar>(const JivRectangle<int>&, TarnImageObservation*, int, bool);
template void TarnDetectionJoiner::joinNeighbors<int>(const JivRectangle<int>&, TarnImageObservation*, int, bool);
