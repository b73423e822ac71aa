/*
 * Holds the fields common to the observation kinds and finds the base handle inside a variant.
 * Getters read the current record in place, while setters obtain a detached one first, so other
 * handles keep their values. The classification comes from the inherited data map, not from a
 * field.
 */
#include "core/observation/tarnobservation.h"

TarnObservation::Data::Data() = default;
TarnObservation::Data::Data(const Data& other) = default;
TarnObservation::Data::~Data() = default;

TarnObservation::Data* TarnObservation::Data::clone() const
{
    return new Data(*this);
}

// A field added to Data must be added here too, or assigning through a base reference drops it;
// clone() picks it up through the copy constructor.
void TarnObservation::Data::assignFrom(const Data& other)
{
    TarnDataMap::Data::assignFrom(other);
    time = other.time;
    source = other.source;
    productId = other.productId;
    index = other.index;
}

TarnObservation::TarnObservation() : TarnDataMap(new Data) {}

TarnObservation::TarnObservation(Data* data) : TarnDataMap(data ? data : new Data) {}

TarnObservation::TarnObservation(const TarnObservation& other) : TarnDataMap(other) {}

TarnObservation::~TarnObservation() = default;

int TarnObservation::bytesReserved() const
{
    return 48;
}

QDateTime TarnObservation::time() const
{
    return record()->time;
}

void TarnObservation::setTime(const QDateTime& time)
{
    // The argument may refer to the time inside this record, which detaching can replace, so it is
    // copied first.
    const QDateTime value = time;
    detachedDataAs<Data>()->time = value;
}

int TarnObservation::source() const
{
    return record()->source;
}

void TarnObservation::setSource(int source)
{
    detachedDataAs<Data>()->source = source;
}

Tarn::ProductId TarnObservation::productId() const
{
    return record()->productId;
}

void TarnObservation::setProductId(qint64 productId)
{
    detachedDataAs<Data>()->productId = productId;
}

int TarnObservation::index() const
{
    return record()->index;
}

void TarnObservation::setIndex(int index)
{
    detachedDataAs<Data>()->index = index;
}

int TarnObservation::classification() const
{
    const Node* node = find(Tarn::ClassificationRole);
    if (!node || node->value.type() != JivVariant::IntMatrix)
        return -1;
    const JivMatrix<int> classes = node->value.value<JivMatrix<int>>();
    return classes.isEmpty() ? -1 : classes.at(0, 0);
}

qint64 TarnObservation::age(const QDateTime& now) const
{
    if (!now.isValid())
        return -1;
    // An unset time gives 0, because msecsTo() returns 0 for an invalid date.
    return record()->time.msecsTo(now);
}

const TarnObservation* TarnObservation::fromVariant(const JivVariant& variant)
{
    if (!variant.hasValue())
        return nullptr;
    // A new kind needs its case here, or its variants read as null. The pointer leads into the
    // variant's own storage and is valid only while that value stays there.
    switch (variant.type()) {
    case Tarn::LengthObservation:
    case Tarn::LocationObservation:
    case Tarn::ImageObservation:
    case Tarn::SideEdgeObservation:
    case Tarn::EndEdgeObservation:
    case Tarn::ProductObservation:
        // Every kind's handle has the base's shape at the variant's storage address.
        return variant.constData<TarnObservation>();
    default:
        return nullptr;
    }
}
