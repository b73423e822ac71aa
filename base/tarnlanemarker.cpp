/*
 * Measures defects across the web against the product edges and the user's lane borders, and
 * writes the distances and lane number into the observation's data roles. Side edges and defects
 * arrive in separate input groups: an edge message only updates the stored edge, which later
 * defects are measured against. The measure() overloads narrow down to one that takes a plain
 * extent in millimetres. Borders are shared with other threads and reached through a locked copy.
 */
#include "base/tarnlanemarker.h"
#include "base/tarnsettingcheck.h"

#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/keel/jivoutputsocket.h"
#include "platform/core/jivvariantconversions.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

JIV_DEFINE_META_OBJECT(TarnLaneMarker, "TarnLaneMarker", 0)

TarnLaneMarker::TarnLaneMarker()
{
    auto* edges = new JivInputSocket(QStringLiteral("edges"));
    // process() recognises side edges by this group number, so an edge is handled without waiting
    // for a defect.
    edges->setGroupId(-1);
    edges->setOptional(true);
    addSocket(edges);
    addSocket(new JivInputSocket(QStringLiteral("observation")));
    addSocket(new JivOutputSocket(QStringLiteral("observation")));
}

TarnLaneMarker::~TarnLaneMarker() = default;

QVariantList TarnLaneMarker::lanes() const
{
    return Jiv::collectionToVariants<double>(borders());
}

void TarnLaneMarker::setLanes(const QVariantList& lanes)
{
    if (!TarnSettingCheck::finiteNumbers(this, "lanes", lanes))
        return;
    QList<double> sorted = Jiv::variantsToList<double>(lanes);
    // laneIndex() searches by bisection and needs ascending order. Equal borders are kept and
    // enclose an empty lane: with 100 and 100, position 100 gives lane 2.
    std::stable_sort(sorted.begin(), sorted.end());
    // Converting and sorting are done before locking, so readers wait only for the assignment.
    QMutexLocker lock(&_bordersMutex);
    _borders = sorted;
}

QList<double> TarnLaneMarker::borders() const
{
    QMutexLocker lock(&_bordersMutex);
    return _borders;
}

int TarnLaneMarker::laneIndex(const QList<double>& borders, double x)
{
    // The first border right of x; none (also for NaN, which is right of nothing) is lane n.
    return int(std::upper_bound(borders.cbegin(), borders.cend(), x) - borders.cbegin());
}

int TarnLaneMarker::laneIndex(double x) const
{
    return laneIndex(borders(), x);
}

void TarnLaneMarker::check(bool reset)
{
    JivDefaultOperation::check(reset);
    if (reset)
        _edgesKnown = !inputAt(0)->isConnected();
}

void TarnLaneMarker::process()
{
    if (activeInputGroup() == -1) {
        const JivVariant edge = readInput(0);
        if (!Tarn::isSideEdgeObservationType(edge.type()))
            throw JivExecutionException(JivKeel::unknownTypeErrorMessage(inputAt(0)), QString());
        _sideEdge = edge.value<TarnSideEdgeObservation>();
        _edgesKnown = true;
        return;
    }
    if (!_edgesKnown)
        return;
    const JivVariant object = readInput(1);
    // Tested before the location types, so that the overload that looks at the ROI is chosen.
    if (object.type() == Tarn::ImageObservation) {
        TarnImageObservation defect = object.value<TarnImageObservation>();
        measure(defect);
        emitObject(JivVariant::fromValue(defect, object.type()), 0);
    } else if (Tarn::isLocationObservationType(object.type())) {
        TarnLocationObservation defect = object.value<TarnLocationObservation>();
        measure(defect);
        // The incoming type is passed on, so the object keeps its type although it is handled as a
        // plain location here.
        emitObject(JivVariant::fromValue(defect, object.type()), 0);
    } else {
        emitObject(object, 0);
    }
}

void TarnLaneMarker::measure(TarnImageObservation& observation)
{
    if (observation.hasRoi()) {
        // The ROI marks the defect itself inside the crop; the context margin does not count.
        const JivRectangle<double> roi = observation.mmRoiLocation(0);
        measure(observation, roi.x, roi.x + roi.width);
        return;
    }
    // The cast selects the location overload; without it this function would call itself
    // endlessly.
    measure(static_cast<TarnLocationObservation&>(observation));
}

void TarnLaneMarker::measure(TarnLocationObservation& observation)
{
    measure(observation, observation.mmX(), observation.mmX() + observation.mmWidth());
}

void TarnLaneMarker::measure(TarnLocationObservation& observation, double left, double right)
{
    // One copy serves both the lane search and the at() calls below; a list replaced in between
    // could make the index run out of range.
    const QList<double> lanes = borders();
    const double imageWidth = _sideEdge.mmImageWidth();
    const double leftEdge = std::isnan(_sideEdge.mmLeft()) ? 0.0 : _sideEdge.mmLeft();
    const double rightEdge = std::isnan(_sideEdge.mmRight()) ? imageWidth : _sideEdge.mmRight();
    // Product edge distances are not clamped: a defect starting at 5 with the edge at 10 gives -5.
    observation.setData(Tarn::DistanceToLeftProductEdgeRole, JivVariant(left - leftEdge));
    observation.setData(Tarn::DistanceToRightProductEdgeRole, JivVariant(rightEdge - right));

    const int lane = laneIndex(lanes, (left + right) * 0.5);
    const int last = int(lanes.size());
    observation.setData(Tarn::LaneIndexRole, JivVariant(lane));
    // Inner borders clamp at 0; "not greater than 0" also catches NaN.
    auto clamped = [](double distance) { return distance > 0.0 ? distance : 0.0; };
    // With borders 100 and 200, a defect from 90 to 130 has its centre at 110, so lane 1: 0 to the
    // left, 70 to the right. Without borders, lane 0 is also the last, and both distances run to
    // the image borders.
    const double toLeft = lane == 0 ? left : clamped(left - lanes.at(lane - 1));
    const double toRight = lane == last ? imageWidth - right : clamped(lanes.at(lane) - right);
    observation.setData(Tarn::DistanceToLeftLaneEdgeRole, JivVariant(toLeft));
    observation.setData(Tarn::DistanceToRightLaneEdgeRole, JivVariant(toRight));
}
