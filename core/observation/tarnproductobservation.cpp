/*
 * Keeps a product's summary in two places: the end time, width and code are record fields, while
 * the measurements and defect counts are data map entries found by role. Both go through the
 * inherited handle, so a copy carries them together. The map getters check the stored type and
 * fall back to zero, so reading needs no earlier set call.
 */
#include "core/observation/tarnproductobservation.h"

#include "core/tarnproductid.h"

#include <limits>

TarnProductObservation::Data::Data() : width(std::numeric_limits<double>::quiet_NaN()) {}

// Delegating to Data() leaves the width NaN. The time is derived from the id only here: a later
// setProductId() changes the id and leaves the time as it was.
TarnProductObservation::Data::Data(Tarn::ProductId id) : Data()
{
    productId = id;
    time = Tarn::toDateTime(id);
}

TarnProductObservation::Data::Data(const Data& other) = default;
TarnProductObservation::Data::~Data() = default;

TarnProductObservation::Data* TarnProductObservation::Data::clone() const
{
    return new Data(*this);
}

void TarnProductObservation::Data::assignFrom(const Data& other)
{
    TarnObservation::Data::assignFrom(other);
    endTime = other.endTime;
    width = other.width;
    productCode = other.productCode;
}

namespace {

// The type must match exactly and nothing is converted: an Int 1200 stored under a length role
// reads as 0.0. A result of 0.0 can therefore mean a stored zero, a missing entry or another type.
double doubleOf(const JivVariant& value)
{
    return value.type() == JivVariant::Double ? value.value<double>() : 0.0;
}

int intOf(const JivVariant& value)
{
    return value.type() == JivVariant::Int ? value.value<int>() : 0;
}

} // namespace

TarnProductObservation::TarnProductObservation() : TarnObservation(new Data) {}

TarnProductObservation::TarnProductObservation(Tarn::ProductId id) : TarnObservation(new Data(id)) {}

TarnProductObservation::TarnProductObservation(Data* data) : TarnObservation(data ? data : new Data) {}

TarnProductObservation::TarnProductObservation(const TarnProductObservation& other)
    : TarnObservation(kindRecord<Data>(other, Tarn::ProductObservation))
{
}

// When the target is an object of a derived kind, assignKind() writes only this level's fields and
// those below into its record, so its additional fields keep their values.
TarnProductObservation& TarnProductObservation::operator=(const TarnProductObservation& other)
{
    assignKind<Data>(other, Tarn::ProductObservation);
    return *this;
}

TarnProductObservation::~TarnProductObservation() = default;

int TarnProductObservation::bytesReserved() const
{
    return 64;
}

TarnObservation* TarnProductObservation::clone() const
{
    return new TarnProductObservation(*this);
}

unsigned int TarnProductObservation::type() const
{
    return Tarn::ProductObservation;
}

QDateTime TarnProductObservation::endTime() const
{
    return dataAs<Data>()->endTime;
}

void TarnProductObservation::setEndTime(const QDateTime& time)
{
    const QDateTime value = time;
    detachedDataAs<Data>()->endTime = value;
}

bool TarnProductObservation::isFinished() const
{
    // Finished is not a separate flag: setting a null end time makes the product count as running
    // again.
    return dataAs<Data>()->endTime.isValid();
}

double TarnProductObservation::width() const
{
    return dataAs<Data>()->width;
}

void TarnProductObservation::setWidth(double width)
{
    detachedDataAs<Data>()->width = width;
}

QString TarnProductObservation::productCode() const
{
    return dataAs<Data>()->productCode;
}

void TarnProductObservation::setProductCode(const QString& code)
{
    // The copy keeps the text alive if the argument refers to the code in the record being
    // detached.
    const QString value = code;
    detachedDataAs<Data>()->productCode = value;
}

bool TarnProductObservation::isValid() const
{
    return productId() != Tarn::invalidProductId;
}

double TarnProductObservation::length() const
{
    return doubleOf(data(Tarn::ProductLengthRole));
}

void TarnProductObservation::setLength(double length)
{
    setData(Tarn::ProductLengthRole, JivVariant(length));
}

double TarnProductObservation::leftEdge() const
{
    return doubleOf(data(Tarn::LeftEdgeMeanRole));
}

void TarnProductObservation::setLeftEdge(double mm)
{
    setData(Tarn::LeftEdgeMeanRole, JivVariant(mm));
}

double TarnProductObservation::rightEdge() const
{
    return doubleOf(data(Tarn::RightEdgeMeanRole));
}

void TarnProductObservation::setRightEdge(double mm)
{
    setData(Tarn::RightEdgeMeanRole, JivVariant(mm));
}

int TarnProductObservation::defectCount() const
{
    return intOf(data(Tarn::DefectCountRole));
}

void TarnProductObservation::setDefectCount(int count)
{
    setData(Tarn::DefectCountRole, JivVariant(count));
}

int TarnProductObservation::defectCount(int classId) const
{
    return intOf(data2(Tarn::DefectCountRole, classId));
}

void TarnProductObservation::setDefectCount(int classId, int count)
{
    // Stores one class's count and computes no total. After setDefectCount(3, 5), class 3 reads 5,
    // but the caller must still set the total through the overload without a class id.
    setData2(Tarn::DefectCountRole, classId, JivVariant(count));
}
