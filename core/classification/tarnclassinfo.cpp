/*
 * Keeps the class fields in one shared record together with the data-map entries, so a single
 * detach covers both. Setters write through detachedDataAs(), which leaves other copies as they
 * were. save() and load() must visit the fields in the same order, with the data-map body ahead of
 * the name. The list functions and the static registration at the end rely on the shared archive
 * helpers and the same class name.
 */
#include "core/classification/tarnclassinfo.h"

#include "core/classification/tarnclassificationarchive.h"
#include "core/classification/tarndatamapequality.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/jivvariantserialization.h"

#include <QCoreApplication>

// The text is fixed when the record is made: a translator installed later does not change existing
// records, and save() writes the text as it stands.
TarnClassInfo::Data::Data()
    : name(QCoreApplication::translate("TarnClassInfo", "Undefined")),
      color(Qt::lightGray)
{
}

TarnClassInfo::Data::~Data() = default;

TarnClassInfo::Data* TarnClassInfo::Data::clone() const
{
    // The defaulted copy constructor also copies the base record, so the data-map part comes along
    // with the fields.
    return new Data(*this);
}

TarnClassInfo::TarnClassInfo()
    : TarnDataMap(new Data)
{
}

TarnClassInfo::~TarnClassInfo() = default;

void TarnClassInfo::setName(const QString& name)
{
    detachedDataAs<Data>()->name = name;
}

void TarnClassInfo::setColor(const QColor& color)
{
    detachedDataAs<Data>()->color = color;
}

void TarnClassInfo::setOutputChannels(JivMatrix<int> channels)
{
    detachedDataAs<Data>()->outputChannels = std::move(channels);
}

void TarnClassInfo::setStorageLevel(int storageLevel)
{
    detachedDataAs<Data>()->storageLevel = storageLevel;
}

void TarnClassInfo::setClassId(int classId)
{
    detachedDataAs<Data>()->classId = classId;
}

void TarnClassInfo::setPriority(int priority)
{
    detachedDataAs<Data>()->priority = priority;
}

bool TarnClassInfo::operator==(const TarnClassInfo& other) const
{
    // One record means equal fields and entries, so only separate records need the comparison
    // below.
    if (isSharedWith(other))
        return true;
    const Data* a = classData();
    const Data* b = other.classData();
    return a->name == b->name && a->color == b->color && a->outputChannels == b->outputChannels
           && a->storageLevel == b->storageLevel && a->classId == b->classId
           && a->priority == b->priority && TarnClassificationDetail::sameEntries(*this, other);
}

void TarnClassInfo::save(JivGenericOutputArchive& archive) const
{
    const Data* data = classData();
    archive.writeUInt32(0);
    TarnClassificationArchive::saveDataMap(archive, *this);
    archive.writeString(data->name);
    // Red with alpha 128 is written as "#ff0000" and reads back opaque.
    archive.writeString(data->color.name());
    Jiv::saveMatrix(archive, data->outputChannels);
    archive.writeInt32(data->storageLevel);
    archive.writeInt32(data->classId);
    archive.writeInt32(data->priority);
}

void TarnClassInfo::load(JivGenericInputArchive& archive)
{
    detach();
    // At format version 0 no number stands here; reading one would take the first four bytes of
    // the data-map body and shift every later field.
    if (archive.formatVersion() > 0)
        archive.readUInt32();
    TarnClassificationArchive::loadDataMap(archive, *this);
    // Reading the data-map body may have replaced the record: take it afresh.
    Data* data = detachedDataAs<Data>();
    data->name = archive.readString();
    data->color = QColor::fromString(archive.readString());
    Jiv::loadMatrix(archive, data->outputChannels);
    data->storageLevel = archive.readInt32();
    data->classId = archive.readInt32();
    data->priority = archive.readInt32();
}

void TarnClassInfo::saveList(JivGenericOutputArchive& archive, const QList<TarnClassInfo>& classInfos)
{
    TarnClassificationArchive::saveObjectList(archive, classInfos);
}

void TarnClassInfo::loadList(JivGenericInputArchive& archive, QList<TarnClassInfo>& classInfos)
{
    TarnClassificationArchive::loadObjectList(archive, classInfos, TarnClassificationArchive::classInfoName);
}

// Made when the library is loaded, removed (but for the Qt meta type) when it is unloaded.
static const TarnClassificationArchive::ValueRegistration<TarnClassInfo> registration(TarnClassificationArchive::classInfoName);
