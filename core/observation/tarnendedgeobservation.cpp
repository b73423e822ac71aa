/*
 * Adds an edge kind to a length observation by extending the base class's record with one field.
 * Copy construction and assignment hand the source to kindRecord and assignKind together with this
 * class's type id, and type() reports the same id, so the three have to stay in step.
 */
#include "core/observation/tarnendedgeobservation.h"

TarnEndEdgeObservation::Data::Data(EdgeType type, unsigned int y) : TarnLengthObservation::Data(y), edgeType(type) {}
TarnEndEdgeObservation::Data::Data(const Data& other) = default;
TarnEndEdgeObservation::Data::~Data() = default;

TarnEndEdgeObservation::Data* TarnEndEdgeObservation::Data::clone() const
{
    return new Data(*this);
}

void TarnEndEdgeObservation::Data::assignFrom(const Data& other)
{
    // The base fields come first, then the one added here. A field added to Data later must be
    // listed here too, whereas the defaulted copy constructor picks it up by itself.
    TarnLengthObservation::Data::assignFrom(other);
    edgeType = other.edgeType;
}

TarnEndEdgeObservation::TarnEndEdgeObservation() : TarnLengthObservation(new Data) {}

TarnEndEdgeObservation::TarnEndEdgeObservation(EdgeType type) : TarnLengthObservation(new Data(type)) {}

TarnEndEdgeObservation::TarnEndEdgeObservation(EdgeType type, unsigned int y)
    : TarnLengthObservation(new Data(type, y))
{
}

TarnEndEdgeObservation::TarnEndEdgeObservation(const TarnEndEdgeObservation& other)
    : TarnLengthObservation(kindRecord<Data>(other, Tarn::EndEdgeObservation))
{
}

TarnEndEdgeObservation& TarnEndEdgeObservation::operator=(const TarnEndEdgeObservation& other)
{
    assignKind<Data>(other, Tarn::EndEdgeObservation);
    return *this;
}

TarnEndEdgeObservation::~TarnEndEdgeObservation() = default;

int TarnEndEdgeObservation::bytesReserved() const
{
    return 64;
}

TarnObservation* TarnEndEdgeObservation::clone() const
{
    return new TarnEndEdgeObservation(*this);
}

unsigned int TarnEndEdgeObservation::type() const
{
    return Tarn::EndEdgeObservation;
}

TarnEndEdgeObservation::EdgeType TarnEndEdgeObservation::edgeType() const
{
    return dataAs<Data>()->edgeType;
}

void TarnEndEdgeObservation::setEdgeType(EdgeType type)
{
    detachedDataAs<Data>()->edgeType = type;
}
