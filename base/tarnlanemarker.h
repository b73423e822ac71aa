/*
 * TarnLaneMarker: tells where a defect lies across the web.
 *
 * Concept: the user divides the field of view in lanes by borders in millimetres from
 * the image's left border (`lanes`, kept ascending; n borders make lanes 0 to n, and a
 * position equal to a border belongs to the lane right of it). For each defect the
 * marker writes, from the latest side edge observation S and the defect's extent
 * [left, right] in mm (its ROI rectangle when it is a defect image with a ROI, else its
 * location):
 *   Tarn::DistanceToLeftProductEdgeRole (1009) = left - S's left edge (0 when not found);
 *   Tarn::DistanceToRightProductEdgeRole (1010) = S's right edge (the image width when not
 *     found) - right;
 *   Tarn::LaneIndexRole (5) = the lane of the defect's centre (int);
 *   Tarn::DistanceToLeftLaneEdgeRole (1011), Tarn::DistanceToRightLaneEdgeRole (1012):
 *     to the borders of that lane; the outer lanes measure to the image borders, unclamped,
 *     inner borders clamp at 0 (a defect across a border is 0 away from it).
 *
 * Sockets: input "edges" (0, optional, independent group -1: side edges only, anything
 * else throws the unknown-type error), input "observation" (1), output "observation" (0).
 * Location and image observations are measured, other objects pass unmeasured. With
 * "edges" connected, defects that arrive before the first side edge since the start are
 * dropped; with it unconnected they are measured against the last side edge stored (a
 * default one: no edges, image width 0).
 *
 * Threads: process() runs in the processing thread. `lanes` may be replaced from another
 * thread at any time (the engine forwards its own property); the borders are guarded by a
 * mutex and each defect is measured against one consistent list.
 */
#ifndef TARNLANEMARKER_H
#define TARNLANEMARKER_H

#include "platform/keel/jivdefaultoperation.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <QList>
#include <QMutex>
#include <QVariantList>
#include <mutex>

class TarnLaneMarker : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(QVariantList lanes READ lanes WRITE setLanes STORED true)

public:
    TarnLaneMarker();
    ~TarnLaneMarker() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void process() override;

    QVariantList lanes() const;
    // Every element converts to a double (0.0 when it does not); the list is sorted.
    void setLanes(const QVariantList& lanes);
    // The lane of a position in mm: the number of borders at or left of it (NaN: the last).
    int laneIndex(double x) const;

    void measure(TarnLocationObservation& observation, double left, double right);
    void measure(TarnLocationObservation& observation);
    void measure(TarnImageObservation& observation);

private:
    static int laneIndex(const QList<double>& borders, double x);
    QList<double> borders() const;

    mutable std::mutex _bordersMutex;
    QList<double> _borders;
    TarnSideEdgeObservation _sideEdge;
    bool _edgesKnown = false;
};

#endif // TARNLANEMARKER_H
