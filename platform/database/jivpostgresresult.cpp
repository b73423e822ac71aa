#include "platform/database/jivpostgresresult.h"

#include <libpq-fe.h>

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
