/*
 * Turns the six observation kinds into archive fields and back. A save or load call, made directly
 * or by the variant functions at the end, hands the record to the archive's object tracking with a
 * callback to the body overload for that kind. A body goes through the base-class versions, the
 * part common to all observations, then the parts of each level down to the kind's own fields,
 * using the small helpers at the top. No field carries a name or tag, so each load must read
 * exactly the types its save wrote, in the same order.
 */
#include "core/serialization/tarnobservationarchive.h"

#include "core/serialization/tarndatamaparchive.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"

#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/core/jivvariantserialization.h"

#include <any>

namespace {

// Written whenever the archive's format has them (always, for the archives we make).
void writeBaseVersions(JivGenericOutputArchive& archive, int count)
{
    // The reader tests the same condition. If the two differed, every field after this point would
    // be read from the wrong place.
    if (archive.formatVersion() <= 0)
        return;
    for (int i = 0; i < count; ++i)
        archive.writeUInt32(0);
}

// The values do not matter; archives of format version 0 carry none.
void readBaseVersions(JivGenericInputArchive& archive, int count)
{
    // The count has to equal the one the writer used for the kind: reading 2 for an end edge would
    // leave its third zero to be taken as the start of the data map.
    if (archive.formatVersion() <= 0)
        return;
    for (int i = 0; i < count; ++i)
        archive.readUInt32();
}

// The observation itself is passed for its data-map base, and r is the same record seen as plain
// fields. All six save bodies call this straight after the versions.
void writeObservationPart(JivGenericOutputArchive& archive, const TarnObservation& observation,
                          const TarnObservation::Data& r)
{
    TarnDataMapArchive::save(archive, observation);
    TarnObservationArchive::saveDateTime(archive, r.time);
    archive.writeInt32(r.source);
    archive.writeInt64(r.productId);
    archive.writeInt32(r.index);
}

// r must come from detachedDataAs on this same observation. The map load detaches as well; were
// the record still shared then, the observation would move to a new record while r went on filling
// the old one.
void readObservationPart(JivGenericInputArchive& archive, TarnObservation& observation, TarnObservation::Data& r)
{
    TarnDataMapArchive::load(archive, observation);
    TarnObservationArchive::loadDateTime(archive, r.time);
    r.source = archive.readInt32();
    r.productId = archive.readInt64();
    r.index = archive.readInt32();
}

// Serves every kind except product, whose record has no length level.
void writeLengthPart(JivGenericOutputArchive& archive, const TarnLengthObservation::Data& r)
{
    archive.writeDouble(r.yResolution);
    archive.writeUInt32(r.y);
}

void readLengthPart(JivGenericInputArchive& archive, TarnLengthObservation::Data& r)
{
    r.yResolution = archive.readDouble();
    r.y = archive.readUInt32();
}

// Shared by location and image. The length fields go first because they belong to the base level.
void writeLocationPart(JivGenericOutputArchive& archive, const TarnLocationObservation::Data& r)
{
    writeLengthPart(archive, r);
    archive.writeDouble(r.xResolution);
    archive.writeInt32(r.x);
    archive.writeInt32(r.width);
    archive.writeInt32(r.length);
}

void readLocationPart(JivGenericInputArchive& archive, TarnLocationObservation::Data& r)
{
    readLengthPart(archive, r);
    r.xResolution = archive.readDouble();
    r.x = archive.readInt32();
    r.width = archive.readInt32();
    r.length = archive.readInt32();
}

} // namespace

// Packs the date and the clock into one word each. For example, 2024-03-15 gives 2024 << 11 | 3 <<
// 5 | 15 = 4145263, with bits 9 and 10 left zero, and 13:45:30.250 gives 13 << 22 | 45 << 16 | 30
// << 10 | 250 = 57506042. Milliseconds fit their ten bits, as 999 is below 1024.
void TarnObservationArchive::saveDateTime(JivGenericOutputArchive& archive, const QDateTime& value)
{
    // A time-zone value has no spec the form can hold; its instant is kept as UTC.
    const QDateTime time = value.timeSpec() == Qt::TimeZone ? value.toUTC() : value;
    const QDate date = time.date();
    const QTime clock = time.time();
    // Shifts on unsigned values: the year may be negative.
    const quint32 dateWord = date.isValid()
        ? (quint32(date.year()) << 11) | (quint32(date.month()) << 5) | quint32(date.day())
        : 0u;
    // All ones cannot be mistaken for a real time, since an hour of at most 23 leaves the top bits
    // zero. Midnight packs to 0, so 0 could not serve as the null mark here as it does for the
    // date.
    const quint32 timeWord = clock.isValid()
        ? (quint32(clock.hour()) << 22) | (quint32(clock.minute()) << 16) | (quint32(clock.second()) << 10)
              | quint32(clock.msec())
        : 0xffffffffu;
    archive.writeInt32(qint32(dateWord));
    archive.writeInt32(qint32(timeWord));
    // The spec is taken from the converted value, so a time-zone value is marked 1 (UTC), in
    // agreement with the fields just written.
    archive.writeInt32(int(time.timeSpec()));
}

void TarnObservationArchive::loadDateTime(JivGenericInputArchive& archive, QDateTime& time)
{
    // All three words are read before any check, so an invalid value still leaves the archive at
    // the next field.
    const qint32 dateWord = archive.readInt32();
    const qint32 timeWord = archive.readInt32();
    // A stored 7 becomes 2 and a stored -1 becomes 0. The upper limit also keeps out Qt::TimeZone
    // (3), for which the form holds no zone.
    const qint32 spec = qBound(0, archive.readInt32(), 2);
    // The word stays signed so that the shift brings back a negative year. 4145263 gives 2024, 3
    // and 15; the null word 0 gives month 0 and day 0, which QDate rejects.
    const QDate date(dateWord >> 11, (dateWord >> 5) & 0xf, dateWord & 0x1f);
    // The null word -1 gives hour -1 and minute 63, which QTime rejects, so it needs no test of
    // its own.
    const QTime clock(timeWord >> 22, (timeWord >> 16) & 0x3f, (timeWord >> 10) & 0x3f, timeWord & 0x3ff);
    // Either part null makes the value invalid (Qt 6 would make a valid midnight).
    if (!date.isValid() || !clock.isValid()) {
        // The stored spec is dropped too; the result is a default-constructed value.
        time = QDateTime();
        return;
    }
    time = QDateTime(date, clock, Qt::TimeSpec(spec));
}

void TarnObservationArchive::saveBody(JivGenericOutputArchive& archive, const TarnLengthObservation& o)
{
    // Reading through dataAs leaves the record shared, which matters because the record's identity
    // is what the archive tracks.
    const auto& r = *o.dataAs<TarnLengthObservation::Data>();
    writeBaseVersions(archive, 2);
    writeObservationPart(archive, o, r);
    writeLengthPart(archive, r);
}

void TarnObservationArchive::saveBody(JivGenericOutputArchive& archive, const TarnEndEdgeObservation& o)
{
    const auto& r = *o.dataAs<TarnEndEdgeObservation::Data>();
    writeBaseVersions(archive, 3);
    writeObservationPart(archive, o, r);
    writeLengthPart(archive, r);
    archive.writeInt32(r.edgeType);
}

void TarnObservationArchive::saveBody(JivGenericOutputArchive& archive, const TarnLocationObservation& o)
{
    const auto& r = *o.dataAs<TarnLocationObservation::Data>();
    writeBaseVersions(archive, 3);
    writeObservationPart(archive, o, r);
    writeLocationPart(archive, r);
}

// The location helper cannot serve here: after the x resolution this kind has its edges and safety
// margins instead of x, width and length.
void TarnObservationArchive::saveBody(JivGenericOutputArchive& archive, const TarnSideEdgeObservation& o)
{
    const auto& r = *o.dataAs<TarnSideEdgeObservation::Data>();
    writeBaseVersions(archive, 3);
    writeObservationPart(archive, o, r);
    writeLengthPart(archive, r);
    archive.writeDouble(r.xResolution);
    archive.writeInt32(r.left);
    archive.writeInt32(r.right);
    archive.writeInt32(r.leftSafetyMargin);
    archive.writeInt32(r.rightSafetyMargin);
}

void TarnObservationArchive::saveBody(JivGenericOutputArchive& archive, const TarnProductObservation& o)
{
    const auto& r = *o.dataAs<TarnProductObservation::Data>();
    writeBaseVersions(archive, 2);
    writeObservationPart(archive, o, r);
    // This is the second date-time of the record; the start part has already written r.time.
    saveDateTime(archive, r.endTime);
    archive.writeDouble(r.width);
    archive.writeString(r.productCode);
}

void TarnObservationArchive::saveBody(JivGenericOutputArchive& archive, const TarnImageObservation& o)
{
    const auto& r = *o.dataAs<TarnImageObservation::Data>();
    // One more than location, as an image has the location level among its bases.
    writeBaseVersions(archive, 4);
    writeObservationPart(archive, o, r);
    writeLocationPart(archive, r);
    Jiv::saveVariant(archive, r.image);
    Jiv::saveMatrix(archive, r.roi);
    Jiv::saveMatrix(archive, r.roiMask);
    archive.writeInt32(r.roiType);
}

void TarnObservationArchive::loadBody(JivGenericInputArchive& archive, TarnLengthObservation& o)
{
    readBaseVersions(archive, 2);
    // Detaching gives this observation a record of its own, so other copies that shared it keep
    // their values. It has to come before the first field is stored, and r stays in use for the
    // rest of the body.
    auto& r = *o.detachedDataAs<TarnLengthObservation::Data>();
    readObservationPart(archive, o, r);
    readLengthPart(archive, r);
}

void TarnObservationArchive::loadBody(JivGenericInputArchive& archive, TarnEndEdgeObservation& o)
{
    readBaseVersions(archive, 3);
    auto& r = *o.detachedDataAs<TarnEndEdgeObservation::Data>();
    readObservationPart(archive, o, r);
    readLengthPart(archive, r);
    r.edgeType = TarnEndEdgeObservation::EdgeType(archive.readInt32());
}

void TarnObservationArchive::loadBody(JivGenericInputArchive& archive, TarnLocationObservation& o)
{
    readBaseVersions(archive, 3);
    auto& r = *o.detachedDataAs<TarnLocationObservation::Data>();
    readObservationPart(archive, o, r);
    readLocationPart(archive, r);
}

void TarnObservationArchive::loadBody(JivGenericInputArchive& archive, TarnSideEdgeObservation& o)
{
    readBaseVersions(archive, 3);
    auto& r = *o.detachedDataAs<TarnSideEdgeObservation::Data>();
    readObservationPart(archive, o, r);
    readLengthPart(archive, r);
    r.xResolution = archive.readDouble();
    r.left = archive.readInt32();
    r.right = archive.readInt32();
    r.leftSafetyMargin = archive.readInt32();
    r.rightSafetyMargin = archive.readInt32();
}

void TarnObservationArchive::loadBody(JivGenericInputArchive& archive, TarnProductObservation& o)
{
    readBaseVersions(archive, 2);
    // Same order as the save: end time, width, code. If a read throws, the fields assigned before
    // it keep their new values.
    auto& r = *o.detachedDataAs<TarnProductObservation::Data>();
    readObservationPart(archive, o, r);
    loadDateTime(archive, r.endTime);
    r.width = archive.readDouble();
    r.productCode = archive.readString();
}

void TarnObservationArchive::loadBody(JivGenericInputArchive& archive, TarnImageObservation& o)
{
    readBaseVersions(archive, 4);
    auto& r = *o.detachedDataAs<TarnImageObservation::Data>();
    readObservationPart(archive, o, r);
    readLocationPart(archive, r);
    // The image, the ROI and its mask each use a different form or element type, so these three
    // reads cannot change places.
    Jiv::loadVariant(archive, r.image);
    Jiv::loadMatrix(archive, r.roi);
    Jiv::loadMatrix(archive, r.roiMask);
    r.roiType = archive.readInt32();
}

// The body overload is chosen at compile time from Kind, not from the record's actual kind: an
// image observation passed as a TarnLocationObservation would be written without its image and ROI
// fields. The callback holds the observation by reference, so it is usable only during this call.
template<class Kind>
void TarnObservationArchive::save(JivGenericOutputArchive& archive, const Kind& observation)
{
    // Identified by the shared record; the copy held by the archive pins it.
    JivOutputArchive<>::saveTrackedObject(archive, observation.identity(), std::any(TarnDataMap(observation)),
                                          [&observation](JivGenericOutputArchive& a) { saveBody(a, observation); });
}

// The record does not name its kind, so the caller must already know it and pass an observation of
// the type that was saved.
template<class Kind>
void TarnObservationArchive::load(JivGenericInputArchive& archive, Kind& observation)
{
    JivInputArchive<>::loadTrackedObject(archive, observation,
                                         [](JivGenericInputArchive& a, Kind& target) { loadBody(a, target); });
}

// The header only declares the two templates, so other source files link against these
// instantiations. A new kind needs a save and a load line here, besides its two bodies and its
// variant functions.
template TARNCORE_EXPORT void TarnObservationArchive::save(JivGenericOutputArchive&, const TarnLengthObservation&);
template TARNCORE_EXPORT void TarnObservationArchive::save(JivGenericOutputArchive&, const TarnEndEdgeObservation&);
template TARNCORE_EXPORT void TarnObservationArchive::save(JivGenericOutputArchive&, const TarnLocationObservation&);
template TARNCORE_EXPORT void TarnObservationArchive::save(JivGenericOutputArchive&, const TarnSideEdgeObservation&);
template TARNCORE_EXPORT void TarnObservationArchive::save(JivGenericOutputArchive&, const TarnProductObservation&);
template TARNCORE_EXPORT void TarnObservationArchive::save(JivGenericOutputArchive&, const TarnImageObservation&);
template TARNCORE_EXPORT void TarnObservationArchive::load(JivGenericInputArchive&, TarnLengthObservation&);
template TARNCORE_EXPORT void TarnObservationArchive::load(JivGenericInputArchive&, TarnEndEdgeObservation&);
template TARNCORE_EXPORT void TarnObservationArchive::load(JivGenericInputArchive&, TarnLocationObservation&);
template TARNCORE_EXPORT void TarnObservationArchive::load(JivGenericInputArchive&, TarnSideEdgeObservation&);
template TARNCORE_EXPORT void TarnObservationArchive::load(JivGenericInputArchive&, TarnProductObservation&);
template TARNCORE_EXPORT void TarnObservationArchive::load(JivGenericInputArchive&, TarnImageObservation&);

// These write the whole record with its tracking header, not just the body, so an observation held
// in a variant, such as a data-map node's value, is tracked like one saved directly.
void jivSaveVariantValue(JivGenericOutputArchive& a, const TarnLengthObservation& v) { TarnObservationArchive::save(a, v); }
void jivSaveVariantValue(JivGenericOutputArchive& a, const TarnEndEdgeObservation& v) { TarnObservationArchive::save(a, v); }
void jivSaveVariantValue(JivGenericOutputArchive& a, const TarnLocationObservation& v) { TarnObservationArchive::save(a, v); }
void jivSaveVariantValue(JivGenericOutputArchive& a, const TarnSideEdgeObservation& v) { TarnObservationArchive::save(a, v); }
void jivSaveVariantValue(JivGenericOutputArchive& a, const TarnProductObservation& v) { TarnObservationArchive::save(a, v); }
void jivSaveVariantValue(JivGenericOutputArchive& a, const TarnImageObservation& v) { TarnObservationArchive::save(a, v); }
// The kind is settled before these run: the variant form puts a type id ahead of the payload, and
// the record itself has nothing to check it against.
void jivLoadVariantValue(JivGenericInputArchive& a, TarnLengthObservation& v) { TarnObservationArchive::load(a, v); }
void jivLoadVariantValue(JivGenericInputArchive& a, TarnEndEdgeObservation& v) { TarnObservationArchive::load(a, v); }
void jivLoadVariantValue(JivGenericInputArchive& a, TarnLocationObservation& v) { TarnObservationArchive::load(a, v); }
void jivLoadVariantValue(JivGenericInputArchive& a, TarnSideEdgeObservation& v) { TarnObservationArchive::load(a, v); }
void jivLoadVariantValue(JivGenericInputArchive& a, TarnProductObservation& v) { TarnObservationArchive::load(a, v); }
void jivLoadVariantValue(JivGenericInputArchive& a, TarnImageObservation& v) { TarnObservationArchive::load(a, v); }
