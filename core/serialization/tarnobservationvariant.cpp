// The variant tables of the six observation kinds, made while tarncore loads (before any
// other library can build, copy or read an observation variant) and never removed.
// Nothing registers the abstract base: no variant holds it.

#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "core/serialization/tarnobservationarchive.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"

static_assert(JivVariant::fitsSmall<TarnImageObservation>, "an observation handle lives in the variant's storage");

template<>
JivVariant::VTableImpl<TarnEndEdgeObservation> JivVariant::VTableImpl<TarnEndEdgeObservation>::instance(Tarn::EndEdgeObservation);
template<>
JivVariant::VTableImpl<TarnImageObservation> JivVariant::VTableImpl<TarnImageObservation>::instance(Tarn::ImageObservation);
template<>
JivVariant::VTableImpl<TarnLengthObservation> JivVariant::VTableImpl<TarnLengthObservation>::instance(Tarn::LengthObservation);
template<>
JivVariant::VTableImpl<TarnLocationObservation> JivVariant::VTableImpl<TarnLocationObservation>::instance(Tarn::LocationObservation);
template<>
JivVariant::VTableImpl<TarnProductObservation> JivVariant::VTableImpl<TarnProductObservation>::instance(Tarn::ProductObservation);
template<>
JivVariant::VTableImpl<TarnSideEdgeObservation> JivVariant::VTableImpl<TarnSideEdgeObservation>::instance(Tarn::SideEdgeObservation);
