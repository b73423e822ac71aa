/*
 * TarnSqlRows: the rows of one statement that a TarnSqlSession read, each field as text.
 *
 * Concept: the SQL model reads tens of thousands of rows per product and parses every
 * field once, so the rows are not copied field by field on the way: the PostgreSQL
 * session hands over libpq's own result (JivPostgresResult) and the fields are views
 * into it; the Qt SQL session, whose driver gives values rather than text, hands over
 * the texts it made of them. Either way a field reads the same.
 *
 * Fields: field(row, column) is a view of the text that stays valid while any copy of
 * the rows lives; SQL NULL and a row or column outside give a null (and empty) view.
 * Rows asked for in binary form (TarnSqlSession::Statement::binaryRows) may come so from
 * libpq; toInt(), toDouble() and toTime() read a field in either form and give the same
 * value for the same stored one: a real as PostgreSQL writes it ("NaN", "Infinity" and
 * "-Infinity" included), a time as UTC wall clock (invalid for NULL, for the infinities
 * and outside the years 1 to 9999, which the text form cannot hold in its pattern).
 * Numbers that are NULL or no number read as 0.
 *
 * Sharing: an implicitly shared, read-only value.
 * Thread safety: like a Qt implicitly shared class.
 */
#ifndef TARNSQLROWS_H
#define TARNSQLROWS_H

#include "gui/application/tarngui_global.h"

#include "platform/database/jivpostgresresult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>

class TARNGUI_EXPORT TarnSqlRows
{
public:
    using Texts = QList<QList<QByteArray>>;

    TarnSqlRows() = default;
    explicit TarnSqlRows(const JivPostgresResult& result)
        : _result(result), _binary(result.columnCount() > 0 && result.isBinary(0))
    {
    }
    // A null QByteArray is SQL NULL.
    explicit TarnSqlRows(const Texts& texts) : _texts(texts) {}

    qsizetype size() const { return _result.isNull() ? _texts.size() : _result.rowCount(); }
    bool isEmpty() const { return size() == 0; }
    QByteArrayView field(qsizetype row, int column) const;
    int toInt(qsizetype row, int column) const;
    double toDouble(qsizetype row, int column) const;
    QDateTime toTime(qsizetype row, int column) const;

private:
    JivPostgresResult _result;
    bool _binary = false; // libpq gives one form for all columns of a result
    Texts _texts;
};

#endif // TARNSQLROWS_H
