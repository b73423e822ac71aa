/*
 * Keeps a libpq result alive through a shared pointer and reads its fields in place. The accessors
 * build on each other: the number readers go through value(), which goes through isNull() and its
 * range check.
 */
#include "platform/database/jivpostgresresult.h"

#include <QtEndian>
#include <bit>
#include <libpq-fe.h>

// The row and column counts are cached, and are 0 for a null result, so the range check then
// rejects every index before libpq is called.
JivPostgresResult::JivPostgresResult(pg_result* result)
    : _result(result, PQclear), _rows(result ? PQntuples(result) : 0), _columns(result ? PQnfields(result) : 0)
{
}

bool JivPostgresResult::isNull(int row, int column) const
{
    if (row < 0 || row >= _rows || column < 0 || column >= _columns)
        return true;
    return PQgetisnull(_result.get(), row, column);
}

QByteArrayView JivPostgresResult::value(int row, int column) const
{
    if (isNull(row, column))
        return QByteArrayView();
    return QByteArrayView(PQgetvalue(_result.get(), row, column), PQgetlength(_result.get(), row, column));
}

bool JivPostgresResult::isBinary(int column) const
{
    return _result && column >= 0 && column < _columns && PQfformat(_result.get(), column) == 1;
}

namespace {

// The big-endian integer of exactly sizeof(T) bytes; 0 for anything else.
template<class T>
T bigEndian(QByteArrayView field)
{
    // Size alone does not tell binary from text: "1234" also has four bytes, so check isBinary()
    // first. The bytes 00 00 01 2C give 300.
    if (field.size() != qsizetype(sizeof(T)))
        return 0;
    return qFromBigEndian<T>(field.data());
}

} // namespace

qint32 JivPostgresResult::int4(int row, int column) const
{
    return bigEndian<qint32>(value(row, column));
}

double JivPostgresResult::float8(int row, int column) const
{
    return std::bit_cast<double>(bigEndian<quint64>(value(row, column)));
}

qint64 JivPostgresResult::timestamp(int row, int column) const
{
    return bigEndian<qint64>(value(row, column));
}
