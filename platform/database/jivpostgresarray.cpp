/*
 * Encodes int, double and timestamp values big-endian in PostgreSQL's binary array layout. The
 * append methods collect elements in one buffer, each as a four-byte length followed by its bytes,
 * and track the count and the null flag beside it. data() puts a header in front of a copy, so
 * appending can go on afterwards. concatenated() works on such finished values: it checks their
 * headers first, then writes one new header followed by the element bytes.
 */
#include "platform/database/jivpostgresarray.h"

#include <QtEndian>
#include <bit>

namespace {

// The server's type ids (pg_type.oid) of the element types.
constexpr quint32 typeIds[] = {23, 701, 1114};
// 2000-01-01 00:00, the origin of the server's timestamps, in milliseconds since 1970.
constexpr qint64 serverEpochMs = 946684800000LL;

template<typename T>
void put(char* to, T value)
{
    qToBigEndian(value, to);
}

// Does no bounds check; the caller makes sure that four bytes exist at this offset.
qint32 get(const QByteArray& from, int at)
{
    return qFromBigEndian<qint32>(from.constData() + at);
}

} // namespace

JivPostgresArray::JivPostgresArray(ElementType type)
    : _type(type)
{
}

void JivPostgresArray::reserve(int count)
{
    // Each element takes four length bytes plus its value, so 100 Int4 elements reserve 800 bytes.
    const int width = _type == Int4 ? 4 : 8;
    _elements.reserve(_elements.size() + qsizetype(count) * (4 + width));
}

void JivPostgresArray::appendElement(const char* bytes, int length)
{
    char size[4];
    put<qint32>(size, length);
    _elements.append(size, 4);
    _elements.append(bytes, length);
    ++_size;
}

void JivPostgresArray::append(int value)
{
    Q_ASSERT(_type == Int4);
    char bytes[4];
    put<qint32>(bytes, value);
    appendElement(bytes, 4);
}

void JivPostgresArray::append(double value)
{
    Q_ASSERT(_type == Float8);
    char bytes[8];
    put<quint64>(bytes, std::bit_cast<quint64>(value));
    appendElement(bytes, 8);
}

void JivPostgresArray::appendTimestamp(qint64 msecsSinceEpoch)
{
    Q_ASSERT(_type == Timestamp);
    char bytes[8];
    // Milliseconds become microseconds from the server's origin: 946684801500 gives 1500000, and
    // times before 2000 are negative.
    put<qint64>(bytes, (msecsSinceEpoch - serverEpochMs) * 1000);
    appendElement(bytes, 8);
}

void JivPostgresArray::appendNull()
{
    char size[4];
    // Length -1 marks NULL, and no value bytes follow.
    put<qint32>(size, -1);
    _elements.append(size, 4);
    _hasNull = true;
    ++_size;
}

QByteArray JivPostgresArray::data() const
{
    // Dimensions, the null flag, the element type, then the size and lower bound (1) of
    // the one dimension; an empty array has no dimension.
    const int header = _size ? 20 : 12;
    QByteArray bytes(header, Qt::Uninitialized);
    char* at = bytes.data();
    put<qint32>(at, _size ? 1 : 0);
    put<qint32>(at + 4, _hasNull ? 1 : 0);
    // The enum value is the index, so typeIds must keep the order of ElementType.
    put<quint32>(at + 8, typeIds[_type]);
    if (_size) {
        put<qint32>(at + 12, _size);
        put<qint32>(at + 16, 1);
    }
    bytes += _elements;
    return bytes;
}

QByteArray JivPostgresArray::concatenated(const QList<QByteArray>& arrays)
{
    qint32 type = -1;
    qint32 size = 0;
    qint32 hasNull = 0;
    qsizetype bytes = 0;
    for (const QByteArray& array : arrays) {
        if (array.size() < 12 || (type >= 0 && get(array, 8) != type))
            return QByteArray();
        type = get(array, 8);
        const qint32 dimensions = get(array, 0);
        // An array without dimensions has no elements to add, but its type has already been
        // compared.
        if (dimensions == 0)
            continue;
        if (dimensions != 1 || array.size() < 20 || get(array, 16) != 1)
            return QByteArray();
        size += get(array, 12);
        hasNull |= get(array, 4);
        bytes += array.size() - 20;
    }
    if (type < 0)
        return QByteArray();
    // Int4 arrays of 2 and 3 elements take 36 and 44 bytes; joined they take 20 + 16 + 24 = 60.
    QByteArray joined(size ? 20 : 12, Qt::Uninitialized);
    joined.reserve(joined.size() + bytes);
    char* at = joined.data();
    put<qint32>(at, size ? 1 : 0);
    put<qint32>(at + 4, hasNull);
    put<qint32>(at + 8, type);
    if (size) {
        put<qint32>(at + 12, size);
        put<qint32>(at + 16, 1);
    }
    for (const QByteArray& array : arrays)
        if (get(array, 0) == 1)
            joined.append(array.constData() + 20, array.size() - 20);
    return joined;
}

// A scalar parameter has neither the array header nor the length prefix of an element.
QByteArray JivPostgresArray::value(int value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    put<qint32>(bytes.data(), value);
    return bytes;
}

QByteArray JivPostgresArray::value(double value)
{
    QByteArray bytes(8, Qt::Uninitialized);
    put<quint64>(bytes.data(), std::bit_cast<quint64>(value));
    return bytes;
}

QByteArray JivPostgresArray::timestampValue(qint64 msecsSinceEpoch)
{
    QByteArray bytes(8, Qt::Uninitialized);
    put<qint64>(bytes.data(), (msecsSinceEpoch - serverEpochMs) * 1000);
    return bytes;
}
