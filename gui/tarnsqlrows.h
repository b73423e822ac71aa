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
 *
 * Sharing: an implicitly shared, read-only value.
 * Thread safety: like a Qt implicitly shared class.
 */
#ifndef TARNSQLROWS_H
#define TARNSQLROWS_H

#include "gui/tarngui_global.h"

#include "platform/database/jivpostgresresult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class TARNGUI_EXPORT TarnSqlRows
{
public:
    using Texts = QList<QList<QByteArray>>;

    TarnSqlRows() = default;
    explicit TarnSqlRows(const JivPostgresResult& result) : _result(result) {}
    // A null QByteArray is SQL NULL.
    explicit TarnSqlRows(const Texts& texts) : _texts(texts) {}

    qsizetype size() const { return _result.isNull() ? _texts.size() : _result.rowCount(); }
    bool isEmpty() const { return size() == 0; }
    QByteArrayView field(qsizetype row, int column) const;

private:
    JivPostgresResult _result;
    Texts _texts;
};

#endif // TARNSQLROWS_H
