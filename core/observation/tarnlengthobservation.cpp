/*
 * Implements a position along the web as a pixel row plus a resolution, both kept in a record that
 * the base class holds. Getters read it through the const record() and setters write through
 * detachedDataAs(). Millimetres are never stored: mmY() and setMmY() convert with the current
 * resolution, so it has to be set before setMmY().
 */
#include "core/observation/tarnlengthobservation.h"

#include "core/tarnrounding.h"

#include <cmath>

TarnLengthObservation::Data::Data(unsigned int row) : y(row) {}
TarnLengthObservation::Data::Data(const Data& other) = default;
TarnLengthObservation::Data::~Data() = default;

TarnLengthObservation::Data* TarnLengthObservation::Data::clone() const
{
    return new Data(*this);
}

void TarnLengthObservation::Data::assignFrom(const Data& other)
{
    // The base part is copied by its own assignFrom(), and records derived from this one call this
    // function in the same way, so each level handles only its own fields.
    TarnObservation::Data::assignFrom(other);
    yResolution = other.yResolution;
    y = other.y;
}

TarnLengthObservation::TarnLengthObservation() : TarnObservation(new Data) {}

TarnLengthObservation::TarnLengthObservation(unsigned int y) : TarnObservation(new Data(y)) {}

// Derived kinds hand their larger record up through here; null is replaced by a default record, so
// record() has something to read.
TarnLengthObservation::TarnLengthObservation(Data* data) : TarnObservation(data ? data : new Data) {}

TarnLengthObservation::TarnLengthObservation(const TarnLengthObservation& other)
    : TarnObservation(kindRecord<Data>(other, Tarn::LengthObservation))
{
}

TarnLengthObservation& TarnLengthObservation::operator=(const TarnLengthObservation& other)
{
    assignKind<Data>(other, Tarn::LengthObservation);
    return *this;
}

TarnLengthObservation::~TarnLengthObservation() = default;

int TarnLengthObservation::bytesReserved() const
{
    return 64;
}

TarnObservation* TarnLengthObservation::clone() const
{
    return new TarnLengthObservation(*this);
}

unsigned int TarnLengthObservation::type() const
{
    return Tarn::LengthObservation;
}

unsigned int TarnLengthObservation::y() const
{
    return record()->y;
}

void TarnLengthObservation::setY(unsigned int y)
{
    detachedDataAs<Data>()->y = y;
}

double TarnLengthObservation::yResolution() const
{
    return record()->yResolution;
}

void TarnLengthObservation::setYResolution(double resolution)
{
    detachedDataAs<Data>()->yResolution = resolution;
}

double TarnLengthObservation::mmY() const
{
    return double(record()->y) * record()->yResolution;
}

void TarnLengthObservation::setMmY(double mm)
{
    // With 0.5 mm per row, 10 mm gives 20.0 and so row 20; a resolution of 0 gives infinity or
    // NaN, which the finite check below turns into row 0.
    const double rows = mm / yResolution();
    // The low 32 bits of the 64-bit integer part; not finite: row 0.
    const qint64 whole = std::isfinite(rows) ? Tarn::truncateToInt64(rows) : 0;
    detachedDataAs<Data>()->y = unsigned(quint64(whole));
}
