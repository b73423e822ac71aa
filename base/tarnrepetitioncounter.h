/*
 * TarnRepetitionCounter: finds defects that repeat along the web at the same cross
 * position and a constant distance (a damaged roller, for example).
 *
 * Concept: the latest `maxBufferSize` defects are remembered, newest first, as detections
 * {x, y, distance, count}. For a new defect at (x, y) (pixels: leftmost column, row along
 * the web; rows compared as signed 32-bit differences, so the row counter may wrap):
 *  - P1 = the newest detection D with y - D.y > `minDistance` and |D.x - x| <= `xTolerance`;
 *  - if P1 was itself a repetition and the new distance d1 = y - P1.y matches P1's
 *    distance (|d1 - P1.distance| <= `yTolerance`, or d1 / 2 does, for one missed
 *    occurrence), the defect repeats with count P1.count + 1;
 *  - otherwise P2 = the next older detection with P1.y - P2.y > `minDistance` and
 *    |P2.x - x| <= `xTolerance`; if d1 (or d1 / 2) matches d2 = P1.y - P2.y, the defect is
 *    the third occurrence: count 3.
 * Only the first candidate of each step is examined. A repetition gets
 * Tarn::RepetitionDistanceRole (1007) = d1 x yResolution (double, mm) and
 * Tarn::RepetitionCountRole (1006) = count (int). Every defect enters the buffer.
 *
 * Sockets: input "sync" (0, optional, group 0; only its frames matter), input "location"
 * (1, group 1), output "location" (0, group 1). Objects outside the location family pass
 * unchanged and are not remembered. Properties (int, stored): `minDistance` 100,
 * `yTolerance` 50, `xTolerance` 20, `maxBufferSize` 100 (clamped to 1 ... 1024).
 *
 * Life cycle: the buffer is emptied by check(true), when the operation is about to stop
 * and at the end of each group on "sync"; otherwise it carries across products.
 *
 * Threads: the framework calls process(), syncEvent(), check() and aboutToChangeState()
 * one at a time; no lock of its own.
 */
#ifndef TARNREPETITIONCOUNTER_H
#define TARNREPETITIONCOUNTER_H

#include "platform/keel/jivdefaultoperation.h"
#include "core/observation/tarnlocationobservation.h"

#include <list>

class TarnRepetitionCounter : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(int minDistance READ minDistance WRITE setMinDistance STORED true)
    Q_PROPERTY(int yTolerance READ yTolerance WRITE setYTolerance STORED true)
    Q_PROPERTY(int xTolerance READ xTolerance WRITE setXTolerance STORED true)
    Q_PROPERTY(int maxBufferSize READ maxBufferSize WRITE setMaxBufferSize STORED true)

public:
    struct Detection
    {
        int x = 0;
        unsigned int y = 0;
        int distance = -1;
        int count = 0;
    };
    using DetectionList = std::list<Detection>;

    TarnRepetitionCounter();
    ~TarnRepetitionCounter() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void aboutToChangeState(JivOperation::State newState) override;
    void process() override;
    void syncEvent(JivFlowController::SyncEvent* event) override;

    int minDistance() const { return _minDistance; }
    void setMinDistance(int rows) { _minDistance = rows; }
    int yTolerance() const { return _yTolerance; }
    void setYTolerance(int rows) { _yTolerance = rows; }
    int xTolerance() const { return _xTolerance; }
    void setXTolerance(int columns) { _xTolerance = columns; }
    int maxBufferSize() const { return _maxBufferSize; }
    void setMaxBufferSize(int size);

    // Newest first.
    const DetectionList& detections() const { return _detections; }
    // From position on towards older detections: the first D with y - D.y > minDistance
    // and |D.x - x| <= xTolerance, or end.
    DetectionList::const_iterator findPreviousDetection(DetectionList::const_iterator position, int x,
                                                        unsigned int y) const;
    // Puts the detection in front; beyond maxBufferSize one detection, the oldest, goes.
    void putToFifo(const Detection& detection);
    // Remembers the defect as a repetition and writes its two roles.
    void markRepetitive(TarnLocationObservation& observation, int distance, int count);

private:
    // Looks the defect up, remembers it and marks it; true when it repeats.
    bool countRepetition(TarnLocationObservation& defect);
    bool sameDistance(qint64 distance, qint64 previous) const;

    DetectionList _detections;
    int _minDistance = 100;
    int _yTolerance = 50;
    int _xTolerance = 20;
    int _maxBufferSize = 100;
};

#endif // TARNREPETITIONCOUNTER_H
