/*
 * JivPostgresResult: the rows of one statement as libpq received them, read in place.
 *
 * Concept: libpq holds a statement's answer in one block of its own, every field as
 * text with its length. A reader of many rows that turns each field into an object of
 * its own spends more on the copies than on the transfer; this handle keeps libpq's
 * block instead and gives each field as a view into it.
 *
 * Sharing: an implicitly shared, read-only handle; the block is freed with the last
 * copy. A default-constructed result has no rows. Views from value() stay valid while
 * any copy of the result lives.
 *
 * Fields: value() is the text of a field and a null view for SQL NULL; a row or column
 * outside the result gives a null view too. A statement sent for binary rows gives the
 * server's binary form instead (isBinary()), which int4(), float8() and timestamp() read:
 * big-endian, a timestamp as microseconds since 2000-01-01 00:00 (the largest qint64 for
 * "infinity", the smallest for "-infinity"). They give 0 for NULL and for a field of
 * another size.
 *
 * Made by: JivPostgresConnection::run() when asked for tables.
 * Thread safety: like a Qt implicitly shared class; libpq never changes a result.
 */
#ifndef JIVPOSTGRESRESULT_H
#define JIVPOSTGRESRESULT_H

#include "platform/database/jivdatabaseglobal.h"

#include <QByteArrayView>
#include <memory>

struct pg_result;

class JIVDATABASE_EXPORT JivPostgresResult
{
public:
    JivPostgresResult() = default;
    // Takes the result over; it is cleared with the last copy.
    explicit JivPostgresResult(pg_result* result);

    bool isNull() const { return !_result; }
    int rowCount() const { return _rows; }
    int columnCount() const { return _columns; }
    bool isNull(int row, int column) const;
    QByteArrayView value(int row, int column) const;

    bool isBinary(int column) const;
    qint32 int4(int row, int column) const;
    double float8(int row, int column) const;
    qint64 timestamp(int row, int column) const;

private:
    std::shared_ptr<pg_result> _result;
    int _rows = 0;
    int _columns = 0;
};

#endif // JIVPOSTGRESRESULT_H
