/*
 * Stores a thumbnail in the shared record of a product observation. Constructors from nothing or
 * an id create this class's own record type, while copying shares the existing one. The accessors
 * rely on that, because they treat the record as this type.
 */
#include "gui/models/tarnproductinfo.h"

TarnProductInfo::Data::Data() = default;
TarnProductInfo::Data::Data(Tarn::ProductId id) : TarnProductObservation::Data(id) {}
TarnProductInfo::Data::Data(const Data& other) = default;
TarnProductInfo::Data::~Data() = default;

TarnProductInfo::Data* TarnProductInfo::Data::clone() const
{
    // Copies through the most derived type; a base copy would drop the thumbnail.
    return new Data(*this);
}

TarnProductInfo::TarnProductInfo() : TarnProductObservation(new Data) {}

TarnProductInfo::TarnProductInfo(Tarn::ProductId id) : TarnProductObservation(new Data(id)) {}

TarnProductInfo::TarnProductInfo(const TarnProductInfo& other) : TarnProductObservation(other) {}

TarnProductInfo& TarnProductInfo::operator=(const TarnProductInfo& other)
{
    // Both records are descriptor records, so sharing keeps record and kind matched.
    if (!isSharedWith(other))
        adoptRecord(sharedRecordOf(other));
    return *this;
}

TarnProductInfo::~TarnProductInfo() = default;

QImage TarnProductInfo::thumbnailImage() const
{
    return dataAs<const Data>()->thumbnail;
}

void TarnProductInfo::setThumbnailImage(const QImage& image)
{
    // Detaching first keeps the new image out of other copies sharing the record.
    detachedDataAs<Data>()->thumbnail = image;
}
