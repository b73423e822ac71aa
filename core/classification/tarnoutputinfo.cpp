/*
 * Keeps a name and a duration in the same record as the entries of a data map. The setters and
 * load() work on a detached record, while comparison and save() read the current one in place.
 * Saving and loading have to handle the same fields in the same order, because the stream carries
 * no field names.
 */
#include "core/classification/tarnoutputinfo.h"

#include "core/classification/tarnclassificationarchive.h"
#include "core/classification/tarndatamapequality.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"

#include <QCoreApplication>

TarnOutputInfo::Data::Data()
    : name(QCoreApplication::translate("TarnOutputInfo", "Undefined"))
{
}

TarnOutputInfo::Data::~Data() = default;

TarnOutputInfo::Data* TarnOutputInfo::Data::clone() const
{
    return new Data(*this);
}

TarnOutputInfo::TarnOutputInfo()
    : TarnDataMap(new Data)
{
}

TarnOutputInfo::~TarnOutputInfo() = default;

void TarnOutputInfo::setName(const QString& name)
{
    detachedDataAs<Data>()->name = name;
}

void TarnOutputInfo::setDuration(int duration)
{
    detachedDataAs<Data>()->duration = duration;
}

bool TarnOutputInfo::operator==(const TarnOutputInfo& other) const
{
    // Handles on one record are equal by definition, so the fields and entries are compared only
    // for separate records.
    if (isSharedWith(other))
        return true;
    return outputData()->name == other.outputData()->name
           && outputData()->duration == other.outputData()->duration
           && TarnClassificationDetail::sameEntries(*this, other);
}

void TarnOutputInfo::save(JivGenericOutputArchive& archive) const
{
    archive.writeUInt32(0);
    TarnClassificationArchive::saveDataMap(archive, *this);
    archive.writeString(outputData()->name);
    archive.writeInt32(outputData()->duration);
}

void TarnOutputInfo::load(JivGenericInputArchive& archive)
{
    detach();
    if (archive.formatVersion() > 0)
        archive.readUInt32();
    TarnClassificationArchive::loadDataMap(archive, *this);
    // Taken after loadDataMap(), which works on the whole object, so the pointer names the record
    // that is current once the entries are in.
    Data* data = detachedDataAs<Data>();
    data->name = archive.readString();
    data->duration = archive.readInt32();
}

// Made when the library is loaded, removed (but for the Qt meta type) when it is unloaded.
static const TarnClassificationArchive::ValueRegistration<TarnOutputInfo> registration(TarnClassificationArchive::outputInfoName);
