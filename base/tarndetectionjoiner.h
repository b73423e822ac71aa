/*
 * TarnDetectionJoiner: joins the defect fragments of the thresholding detector to whole
 * defects.
 *
 * Concept: the detector emits one defect image observation per connected component; the
 * components of one defect lie close to each other on the material, in one frame or in
 * consecutive ones. The joiner holds defect image observations (fragments) for a while,
 * finds those whose regions of interest lie within `distance` millimetres of each other
 * (gaps across and along the material combine as a diagonal; touching or overlapping
 * regions are always neighbours), merges each connected group to one observation and
 * passes everything on. A merged observation is its run's first fragment (identity, time,
 * data map) with one image (the members' pixels ORed at their places, 0 elsewhere), the
 * union of the locations and, when any member has a region of interest, the union of the
 * regions with the members' masks ORed in (so dark and light marks that overlap give 3).
 * A group whose union reaches `sizeThreshold` pixels is cut in consecutive runs; only runs
 * of one pixel type (8-bit or int) are merged, others pass fragment by fragment.
 *
 * Bounds: a member that would take its run's union beyond twice the run limit
 * (`sizeThreshold`, at most maximumJoinedPixels) opens the next run instead, so a distance
 * that joins everything never composes one image over rows far apart; the buffer keeps at
 * most maximumBufferedBytes (see Life cycle).
 *
 * Sockets: input "sync" (0, optional, group 0; only its frames matter), input
 * "observation" (1, group 1), output "observation" (0). Objects that are not defect image
 * observations with a matrix image, and defects of `sizeThreshold` pixels or more, pass at
 * once. Every defect image observation leaves with pixels and mask of its own (the
 * detector's are views of the camera's frames and of its marking buffer, which must
 * come back in time; later stages keep defects long). Properties (stored): `delay` (ms, 500; writable only while stopped), `distance`
 * (mm, 10.0), `sizeThreshold` (pixels, 262144).
 *
 * Delay: values 1 to 19 count as 20. A delay of 0 turns buffering off (everything passes
 * at once); a negative delay turns off the clock-driven flushes, so defects leave only
 * through the byte limit, an end-of-group sync event or the stop, and it needs the "sync"
 * input connected (check() refuses it otherwise).
 *
 * Life cycle: a 20 ms timer runs for the life of the object. While Running, a tick
 * flushes when `delay` ms have passed since the previous clock-driven flush, or when the
 * buffer holds more than 10,000,000 bytes; a flush releases the observations that are at
 * least `delay` - 20 ms old (merged results that are still young go back to the buffer and
 * may grow); when more than maximumBufferedBytes stay, the oldest leave unjoined until
 * the buffer is back within byteLimit. A StartInput sync event opens a group on the
 * output; an EndInput flushes everything, then closes it. Stopping flushes everything and
 * leaves the buffer empty (what a failed flush left goes unjoined), as does a start,
 * whose rows count from 0 again. Paused: nothing is released.
 * Destruction drops what is still buffered (nothing, after a regular stop).
 *
 * Flushes find neighbours with a spatial index (TarnNeighborGrid), so a flush costs about
 * linear time in the number of buffered fragments, not quadratic.
 *
 * Time: the flush clock is a JivTimer and the release limit reads Jiv::currentDateTimeUtc(),
 * so a test clock drives both. Tests deliver ticks with a QTimerEvent carrying
 * flushTimerId().
 *
 * Threads and locks: process() and syncEvent() run in the processing thread under the
 * process lock taken for reading; the timer fires in the thread that owns the object and
 * takes the process lock for writing for the whole tick, as does operationStopped() around
 * its flush, so no flush runs during a pass. The buffer is touched only under these rules.
 */
#ifndef TARNDETECTIONJOINER_H
#define TARNDETECTIONJOINER_H

#include "platform/keel/jivdefaultoperation.h"
#include "platform/core/jivtimer.h"
#include "core/observation/tarnimageobservation.h"

#include <QDateTime>
#include <QList>

class TarnDetectionJoiner : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(int delay READ delay WRITE setDelay STORED true)
    Q_PROPERTY(double distance READ distance WRITE setDistance STORED true)
    Q_PROPERTY(int sizeThreshold READ sizeThreshold WRITE setSizeThreshold STORED true)

public:
    // A tick flushes once the buffer holds more than this many bytes.
    static constexpr qint64 byteLimit = 10000000;
    // Beyond this many bytes buffered even young defects leave, the oldest first, until
    // the buffer is back within byteLimit (a delay of hours must not hold a day of them).
    static constexpr qint64 maximumBufferedBytes = 10 * byteLimit;
    // The run limit that a sizeThreshold above this has (pixels); runs are cut before
    // they grow beyond twice the limit.
    static constexpr qint64 maximumJoinedPixels = qint64(1) << 24;
    static constexpr int tickMilliseconds = 20;

    TarnDetectionJoiner();
    ~TarnDetectionJoiner() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void operationStopped() override;
    void process() override;
    void syncEvent(JivFlowController::SyncEvent* event) override;

    int delay() const { return _delay; }
    void setDelay(int milliseconds);
    double distance() const { return _distance; }
    void setDistance(double millimetres);
    int sizeThreshold() const { return _sizeThreshold; }
    void setSizeThreshold(int pixels) { _sizeThreshold = pixels; }

    // The memory estimate (bytesReserved()) of everything buffered.
    qint64 bufferedBytes() const { return _bufferedBytes; }
    int bufferedCount() const { return int(_buffer.size()); }
    int flushTimerId() const { return _timerId; }

    // Copies the observation, gives the copy pixels of its own and buffers it.
    void addToBuffer(const TarnImageObservation& observation);
    // A copy whose image and mask are no views of other memory.
    static TarnImageObservation withOwnPixels(const TarnImageObservation& observation);
    // One flush: joins what can be joined and releases what is due at time; a null time
    // releases everything.
    void joinNeighbors(const QDateTime& time);
    // Merges one group of buffer indices (in order) and appends the results, one per run.
    void joinNeighbors(const QList<int>& group, QList<TarnImageObservation>& results);
    // Builds the merged observation of a run of count observations starting at first (all
    // of pixel type T) in place of first; rectangle is the run's union, rows absolute.
    template<class T>
    void joinNeighbors(const JivRectangle<int>& rectangle, TarnImageObservation* first, int count, bool hasRoi);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    bool isDue(const TarnImageObservation& observation, const QDateTime& time) const;
    bool isLarge(const TarnLocationObservation& observation) const;
    qint64 maximumRunArea() const;
    void emitObservation(const TarnImageObservation& observation);
    // Emits everything buffered as it is and empties the buffer.
    void releaseUnjoined();
    void appendRun(QList<TarnImageObservation>& members, int start, int count, JivRectangle<int> rectangle,
                   unsigned int base, bool hasRoi, QList<TarnImageObservation>& results);

    QList<TarnImageObservation> _buffer;
    qint64 _bufferedBytes = 0;
    JivTimer _flushClock;
    int _timerId = 0;
    int _delay = 500;
    double _distance = 10.0;
    double _squaredDistance = 100.0;
    int _sizeThreshold = 262144;
};

#endif // TARNDETECTIONJOINER_H
