/*
 * Decodes primitives from either a device or a byte array held in memory. Typed reads all end in
 * readBytes, which lets the device keep its own position but advances _pos for a byte array. The
 * string readers take a length word, compare it with bytesLeft through checkCount, and only then
 * allocate and fill the result. A failed read throws without rewinding, so a length word already
 * taken stays consumed.
 */
#include "platform/core/serialization/jivgenericinputarchive.h"

#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivserializationlocation.h"

#include <QIODevice>
#include <QtEndian>
#include <cstring>

namespace L = JivSerializationLocation;

JivGenericInputArchive::JivGenericInputArchive(QIODevice* device, int formatVersion)
    : _device(device), _formatVersion(formatVersion)
{
}

// _data points into the member copy, not the parameter. _buffer is declared before _data and
// _size, so it is initialized before they read it.
JivGenericInputArchive::JivGenericInputArchive(const QByteArray& buffer, int formatVersion)
    : _buffer(buffer), _data(_buffer.constData()), _size(_buffer.size()), _formatVersion(formatVersion)
{
}

JivGenericInputArchive::~JivGenericInputArchive() = default;

qint64 JivGenericInputArchive::bytesLeft() const
{
    // A sequential device reports only what has arrived so far, and counts are measured against
    // that.
    if (_device)
        return _device->bytesAvailable();
    return _size - _pos;
}

void JivGenericInputArchive::throwPastEnd(qint64 wanted) const
{
    throw JivSerializationException(JivSerializationException::BadNumber,
        QStringLiteral("Unexpected end of archive: %1 bytes needed, %2 left.").arg(wanted).arg(bytesLeft()),
        L::genericInputArchive, L::pastEnd);
}

JivGenericInputArchive::NestingGuard::NestingGuard(JivGenericInputArchive& archive)
    : _archive(archive)
{
    // The test precedes the increment because a constructor that throws runs no destructor to undo
    // it. Level 256 is still entered; the next one throws.
    if (_archive._nesting >= maxNesting) {
        throw JivSerializationException(JivSerializationException::BadNumber,
            QStringLiteral("Archive nested deeper than %1 levels.").arg(maxNesting),
            L::genericInputArchive, L::nesting);
    }
    ++_archive._nesting;
}

void JivGenericInputArchive::checkCount(qint64 count, qint64 elementSize, const char* sourceName, int line) const
{
    // With 10 bytes left and 4-byte elements the quotient is 2, so a count of 3 is refused. An
    // element size of 0 or less leaves only the sign test.
    const qint64 left = bytesLeft();
    // Division instead of multiplication: no count can overflow the test.
    const bool fits = count >= 0
        && (elementSize <= 0 || count <= left / elementSize);
    if (!fits) {
        throw JivSerializationException(JivSerializationException::BadNumber,
            QStringLiteral("Count %1 does not fit the %2 bytes left.").arg(count).arg(left),
            sourceName, line);
    }
}

qint32 JivGenericInputArchive::readCount(qint64 minimumElementSize)
{
    const qint32 count = readInt32();
    if (count <= 0)
        return 0;
    checkCount(count, minimumElementSize, L::genericInputArchive, L::count);
    return count;
}

void JivGenericInputArchive::readBytes(void* data, qint64 size)
{
    if (size <= 0)
        return;
    if (_device) {
        // A short read and the error result -1 both differ from size. Bytes a short read did
        // deliver are gone from the device.
        if (_device->read(static_cast<char*>(data), size) != size)
            throwPastEnd(size);
        return;
    }
    // Subtracting keeps the test free of overflow, since _pos never exceeds _size. Nothing is
    // copied or advanced on failure.
    if (size > _size - _pos)
        throwPastEnd(size);
    std::memcpy(data, _data + _pos, size_t(size));
    _pos += size;
}

float JivGenericInputArchive::readFloat()
{
    const quint32 bits = readUInt32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double JivGenericInputArchive::readDouble()
{
    const quint64 bits = readUInt64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray JivGenericInputArchive::readCString()
{
    const quint32 word = readUInt32();
    // The null QString marker also has bit 31 set, so it is refused here too.
    if (word & 0x80000000u) {
        throw JivSerializationException(JivSerializationException::BadNumber,
            QStringLiteral("A string stands where a C string is expected."),
            L::genericInputArchive, L::stringKind);
    }
    checkCount(word, 1, L::genericInputArchive, L::count);
    QByteArray text(qsizetype(word), Qt::Uninitialized);
    readBytes(text.data(), word);
    return text;
}

QString JivGenericInputArchive::readString()
{
    const quint32 word = readUInt32();
    // This must come before the bit 31 test, or the marker would pass for a string of 0x7fffffff
    // units.
    if (word == 0xffffffffu)
        return QString();
    if (!(word & 0x80000000u)) {
        checkCount(word, 1, L::genericInputArchive, L::count);
        QByteArray bytes(qsizetype(word), Qt::Uninitialized);
        readBytes(bytes.data(), word);
        return QString::fromUtf8(bytes);
    }
    // For example, 0x80000003 means 3 units, so 6 bytes follow.
    const qint64 length = word & 0x7fffffffu;
    checkCount(length, 2, L::genericInputArchive, L::count);
    QString text(qsizetype(length), Qt::Uninitialized);
    readBytes(text.data(), length * 2);
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) {
        for (QChar& c : text)
            c = QChar(qFromLittleEndian(c.unicode()));
    }
    return text;
}
