/*
 * Writes an engine with its configuration map to one file and rebuilds both from it. Saving builds
 * the whole byte string in memory and then replaces the file in one step. Loading maps the file,
 * checks the eight header bytes and hands the rest to loadArchive(), which can also be fed from
 * memory. The reading order has to mirror the writing order exactly: version word, map, tracked
 * pointer, and inside the engine its own version word, compound part and properties.
 */
#include "platform/keel/jivengine.h"

#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/core/registry/jivpluginloader.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "platform/core/serialization/jivqvariantserialization.h"
#include "platform/core/serialization/jivserializationlocation.h"

#include <QFile>
#include <QSaveFile>

namespace {
constexpr char fileMagic[4] = {'J', 'I', 'V', 'E'};
constexpr quint32 fileFormatVersion = 1;
// Four magic bytes plus the four bytes of the version word; the archive data starts at this
// offset.
constexpr int headerSize = 8;
} // namespace

JivEngine::JivEngine(QObject* parent) : JivOperationCompound(parent) {}

JivEngine::JivEngine(JivSerialization::Void tag) : JivOperationCompound(tag) {}

JivEngine::~JivEngine() = default;

const JivMetaObject* JivEngine::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"JivEngine", 0, true};
    return &meta;
}

JivPlugin JivEngine::loadPlugin(const QString& name)
{
    return JivPluginLoader::load(name);
}

void JivEngine::save(JivGenericOutputArchive& archive, unsigned int) const
{
    archive.writeUInt32(0);
    JivOperationCompound::save(archive, 0);
    // True for a plain JivEngine but not for a subclass with its own meta-object. load() makes the
    // same test; if the two differed, the reader would look for a property list at the wrong
    // place.
    if (metaObject() == &JivEngine::staticMetaObject)
        JivSerialization::saveProperties(archive, this, logModule());
}

void JivEngine::load(JivGenericInputArchive& archive, unsigned int)
{
    // Archives of format 0 hold no version word here, so reading one would swallow the first bytes
    // of the compound part.
    unsigned int version = archive.formatVersion() > 0 ? archive.readUInt32() : 0;
    JivOperationCompound::load(archive, version);
    if (metaObject() == &JivEngine::staticMetaObject)
        JivSerialization::loadProperties(archive, *this, logModule());
}

void JivEngine::save(const QString& fileName, const QVariantMap& config, int format) const
{
    if (format != 0)
        throw JivException(tr("Unsupported engine file format %1.").arg(format));
    QByteArray bytes;
    bytes.append(fileMagic, sizeof fileMagic);
    {
        // The archive's scope ends before the bytes go to the file.
        JivGenericOutputArchive archive(&bytes, int(fileFormatVersion));
        archive.writeUInt32(fileFormatVersion);
        JivSerialization::save(archive, config, 0, logModule());
        JivOutputArchive<JivGenericOutputArchive>::saveTrackedPointer<JivOperation>(archive, this);
    }
    // QSaveFile writes to a temporary file and renames it in commit(). If opening or writing
    // fails, commit() is not reached and an existing file keeps its content.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw JivException(tr("Cannot write the engine file \"%1\": %2").arg(fileName, file.errorString()));
}

JivOperation* JivEngine::load(const QString& fileName, QVariantMap* config)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw JivException(tr("Cannot open the engine file \"%1\": %2").arg(fileName, file.errorString()));
    // Mapped rather than read: only the pages the archive reads are touched, so a file
    // that holds more than its engine costs no memory for the rest. The mapping lives as
    // long as the file object, past the reading.
    const qint64 size = file.size();
    // fromRawData() does not copy, so these bytes are valid only while the file object lives. An
    // empty file is not mapped; it reads as no bytes and fails the size test below.
    QByteArray bytes;
    if (uchar* mapped = size > 0 ? file.map(0, size) : nullptr)
        bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size));
    else
        bytes = file.readAll(); // a device that cannot be mapped
    // A header that is not ours is damage like any other: the same exception as the
    // archive's, so that one handler takes every byte string.
    if (bytes.size() < headerSize || !bytes.startsWith(QByteArray::fromRawData(fileMagic, sizeof fileMagic)))
        throw JivSerializationException(JivSerializationException::BadVersion,
                                        tr("\"%1\" is not an engine file.").arg(fileName),
                                        JivSerializationLocation::inputArchive, JivSerializationLocation::marker);
    JivGenericInputArchive header(QByteArray::fromRawData(bytes.constData() + sizeof fileMagic, 4));
    quint32 version = header.readUInt32();
    // Older formats pass, 0 included; the number goes on to the archive, whose readers choose by
    // it.
    if (version > fileFormatVersion)
        throw JivSerializationException(JivSerializationException::BadVersion,
                                        tr("The engine file \"%1\" has the unknown format %2.").arg(fileName).arg(version),
                                        JivSerializationLocation::inputArchive, JivSerializationLocation::marker);
    return loadArchive(QByteArray::fromRawData(bytes.constData() + headerSize, bytes.size() - headerSize), int(version),
                       config);
}

JivOperation* JivEngine::loadArchive(const QByteArray& data, int formatVersion, QVariantMap* config)
{
    JivGenericInputArchive archive(data, formatVersion);
    QVariantMap map;
    JivSerialization::load(archive, map, 0, "Jiv");
    JivOperation* operation = nullptr;
    JivInputArchive<JivGenericInputArchive>::loadTrackedPointer<JivOperation>(archive, operation);
    // save() writes nothing after the engine: more bytes mean a damaged or foreign file.
    if (const qint64 left = archive.bytesLeft(); left > 0) {
        // The caller never gets this pointer once the exception is thrown, so the operation is
        // deleted here.
        delete operation;
        throw JivSerializationException(JivSerializationException::BadNumber,
                                        tr("%1 bytes follow the engine.").arg(left),
                                        JivSerializationLocation::inputArchive, JivSerializationLocation::pointerId);
    }
    // Filled in only after a complete load, so a failed one leaves the caller's map as it was.
    if (config)
        *config = map;
    return operation;
}
