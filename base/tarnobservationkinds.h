/*
 * TarnObservationKinds::modify: changes an observation that travels in a variant while
 * keeping its kind.
 *
 * modify(variant, f) copies the observation out of the variant as its own kind (a length,
 * location, image, side-edge, end-edge or product observation; the copy shares the record
 * until f writes), calls f(copy) with the copy as that kind, and returns a variant of the
 * same type id holding the changed copy. f is called with the most derived kind, so an
 * overload set taking base kinds picks the closest one. A variant that holds no
 * observation kind gives an invalid variant and f is not called.
 *
 * Thread safety: a plain function of values.
 */
#ifndef TARNOBSERVATIONKINDS_H
#define TARNOBSERVATIONKINDS_H

#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"

namespace TarnObservationKinds {

template<class Kind, class F>
JivVariant modifyAs(const JivVariant& variant, F& f)
{
    Kind observation = variant.value<Kind>();
    f(observation);
    return JivVariant::fromValue(observation, variant.type());
}

template<class F>
JivVariant modify(const JivVariant& variant, F&& f)
{
    if (!variant.hasValue())
        return JivVariant();
    switch (variant.type()) {
    case Tarn::LengthObservation: return modifyAs<TarnLengthObservation>(variant, f);
    case Tarn::LocationObservation: return modifyAs<TarnLocationObservation>(variant, f);
    case Tarn::ImageObservation: return modifyAs<TarnImageObservation>(variant, f);
    case Tarn::SideEdgeObservation: return modifyAs<TarnSideEdgeObservation>(variant, f);
    case Tarn::EndEdgeObservation: return modifyAs<TarnEndEdgeObservation>(variant, f);
    case Tarn::ProductObservation: return modifyAs<TarnProductObservation>(variant, f);
    default: return JivVariant();
    }
}

} // namespace TarnObservationKinds

#endif // TARNOBSERVATIONKINDS_H
