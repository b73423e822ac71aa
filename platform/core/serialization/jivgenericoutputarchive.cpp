/*
 * Encodes primitives into a byte array or a device and numbers the objects of a graph. Typed
 * writes all end in writeBytes, which also advances the running byte count. trackedEntry and
 * addTracked share one table and one counter: the first looks an address up, the second gives it
 * the next number.
 */
#include "platform/core/serialization/jivgenericoutputarchive.h"

#include <QIODevice>
#include <QtEndian>
#include <cstring>

JivGenericOutputArchive::JivGenericOutputArchive(QIODevice* device, int formatVersion)
    : _device(device), _formatVersion(formatVersion)
{
}

JivGenericOutputArchive::JivGenericOutputArchive(QByteArray* buffer, int formatVersion)
    : _buffer(buffer), _formatVersion(formatVersion)
{
}

JivGenericOutputArchive::~JivGenericOutputArchive() = default;

void JivGenericOutputArchive::writeFloat(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeUInt32(bits);
}

void JivGenericOutputArchive::writeDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeUInt64(bits);
}

void JivGenericOutputArchive::writeCString(const char* text)
{
    // A null text gets length 0, and writeBytes returns on that before touching the pointer.
    const qsizetype length = text ? qsizetype(std::strlen(text)) : 0;
    // A longer text would set bit 31 and read back as a QString.
    Q_ASSERT(length <= 0x7fffffff);
    writeUInt32(quint32(length));
    writeBytes(text, length);
}

void JivGenericOutputArchive::writeCString(const QByteArray& text)
{
    // Up to the first zero byte, as a C string would end.
    writeCString(text.constData());
}

void JivGenericOutputArchive::writeString(const QString& text)
{
    if (text.isNull()) {
        // An empty but non-null string writes 0x80000000 instead, so the two stay distinct when
        // read.
        writeUInt32(0xffffffffu);
        return;
    }
    Q_ASSERT(text.size() <= 0x7fffffff);
    // The text "ab" gives 0x80000002, followed by 4 bytes.
    writeUInt32(0x80000000u | quint32(text.size()));
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        writeBytes(text.constData(), qint64(text.size()) * 2);
    } else {
        // writeUInt16 swaps each unit, giving the same bytes as the block write above.
        for (QChar c : text)
            writeUInt16(c.unicode());
    }
}

void JivGenericOutputArchive::writeBytes(const void* data, qint64 size)
{
    if (size <= 0)
        return;
    if (_buffer) {
        _buffer->append(static_cast<const char*>(data), qsizetype(size));
    } else if (_device) {
        // A failing device is noticed by its owner (QFile::error, QSaveFile::commit); the
        // archive keeps counting so the position stays meaningful.
        _device->write(static_cast<const char*>(data), size);
    }
    _written += size;
}

JivTrackedPointerHolder* JivGenericOutputArchive::trackedEntry(const void* identity)
{
    auto it = _tracked.find(identity);
    // The pointer reaches into the hash, so a later insertion may invalidate it.
    return it == _tracked.end() ? nullptr : &it.value();
}

JivTrackedPointerHolder& JivGenericOutputArchive::addTracked(const void* identity, bool written, std::any keeper)
{
    if (keeper.has_value())
        _keepers.push_back(std::move(keeper));
    if (!identity) {
        // An object without identity is new on every write and never matched later.
        _anonymous.id = _nextId++;
        // One slot serves all null identities, so the next one overwrites this entry.
        _anonymous.written = written;
        return _anonymous;
    }
    // An identity already present would be renumbered here, so trackedEntry has to be asked first.
    JivTrackedPointerHolder& holder = _tracked[identity];
    holder.id = _nextId++;
    holder.written = written;
    return holder;
}

void JivGenericOutputArchive::keep(std::any keeper)
{
    if (keeper.has_value())
        _keepers.push_back(std::move(keeper));
}
