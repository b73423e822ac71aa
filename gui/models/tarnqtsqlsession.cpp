/*
 * Runs statements one by one on a Qt SQL connection and turns each answer into text rows or an
 * error. Prepared queries are kept by statement text until the session closes. A failing statement
 * adds its error and the batch goes on, so results line up with statements.
 */
#include "gui/models/tarnqtsqlsession.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

TarnQtSqlSession::TarnQtSqlSession(const QSqlDatabase& database, bool owned) : _database(database), _owned(owned) {}

TarnQtSqlSession::~TarnQtSqlSession()
{
    close();
}

bool TarnQtSqlSession::isOpen() const
{
    return _database.isValid() && _database.isOpen();
}

void TarnQtSqlSession::close()
{
    // The kept queries refer to the connection and must go before it can be removed.
    _queries.clear();
    if (!_database.isValid())
        return;
    // Read now, since the handle that knows the name is replaced before the removal. A second
    // close() finds an invalid handle and returns above.
    const QString name = _database.connectionName();
    if (_owned)
        _database.close();
    _database = QSqlDatabase();
    // The last handle goes first, or the SQL layer warns that the connection is in use.
    if (_owned)
        QSqlDatabase::removeDatabase(name);
}

namespace {

QByteArray fieldText(const QVariant& value)
{
    if (value.isNull())
        return QByteArray();
    if (value.metaType().id() == QMetaType::QDateTime) {
        // The same date and time fields are relabelled as UTC, with no conversion: 02:30 stays
        // 02:30.
        const QDateTime time = value.toDateTime();
        return TarnSqlSession::timeText(QDateTime(time.date(), time.time(), Qt::UTC));
    }
    // Seventeen significant digits let a double survive the trip through text; 0.1 becomes
    // 0.10000000000000001.
    if (value.metaType().id() == QMetaType::Double)
        return QByteArray::number(value.toDouble(), 'g', 17);
    return value.toString().toUtf8();
}

TarnSqlSession::Result failure(const QSqlError& error)
{
    TarnSqlSession::Result result;
    // An error without a type must not look like success to the reader of the result.
    result.errorType = error.type() == QSqlError::NoError ? TarnSqlSession::UnknownError : int(error.type());
    result.errorNumber = error.nativeErrorCode();
    result.error = error.text();
    return result;
}

} // namespace

QList<TarnSqlSession::Result> TarnQtSqlSession::run(const QList<Statement>& statements)
{
    QList<Result> results;
    results.reserve(statements.size());
    for (const Statement& statement : statements) {
        auto found = _queries.find(statement.text);
        if (found == _queries.end()) {
            QSqlQuery query(_database);
            query.setForwardOnly(true);
            // A query that fails to prepare is not kept, so the next run tries it again.
            if (!query.prepare(QString::fromUtf8(statement.text))) {
                results.append(failure(query.lastError()));
                continue;
            }
            found = _queries.insert(statement.text, query);
        }
        QSqlQuery& query = found.value();
        for (qsizetype i = 0; i < statement.values.size(); ++i) {
            const QByteArray& value = statement.values.at(i);
            // A null value is bound as an SQL NULL, an empty one as an empty string.
            query.bindValue(int(i), value.isNull() ? QVariant(QMetaType(QMetaType::QString))
                                                   : QVariant(QString::fromUtf8(value)));
        }
        if (!query.exec()) {
            results.append(failure(query.lastError()));
            continue;
        }
        Result result;
        TarnSqlRows::Texts rows;
        const int columns = query.record().count();
        while (query.next()) {
            QList<QByteArray> fields;
            fields.reserve(columns);
            for (int column = 0; column < columns; ++column)
                fields.append(fieldText(query.value(column)));
            rows.append(fields);
        }
        // Ends the result set but keeps the query prepared for its next execution.
        query.finish();
        result.rows = TarnSqlRows(rows);
        results.append(result);
    }
    return results;
}
