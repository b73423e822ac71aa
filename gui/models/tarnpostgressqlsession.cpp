/*
 * Adapts batches of SQL statements to the platform's PostgreSQL connection and translates its
 * outcomes into the session's results. Statements go out in order, and answers are matched back to
 * them by position. The same timeout is passed for connecting and for each batch.
 */
#include "gui/models/tarnpostgressqlsession.h"

#include "platform/database/jivdatabaseuri.h"

TarnPostgresSqlSession::TarnPostgresSqlSession(int timeoutMs) : _timeoutMs(timeoutMs) {}

TarnPostgresSqlSession::~TarnPostgresSqlSession() = default;

bool TarnPostgresSqlSession::open(const JivDatabaseUri& uri)
{
    return _connection.open(uri, _timeoutMs, QByteArrayLiteral("qualon-client"));
}

bool TarnPostgresSqlSession::isOpen() const
{
    return _connection.isOpen();
}

void TarnPostgresSqlSession::close()
{
    _connection.close();
}

QList<TarnSqlSession::Result> TarnPostgresSqlSession::run(const QList<Statement>& statements)
{
    QList<JivPostgresConnection::Unit> units;
    units.reserve(statements.size());
    // Each statement gets a unit of its own, so that answer i below belongs to statement i.
    for (const Statement& statement : statements)
        units.append({JivPostgresConnection::Statement{statement.text, statement.values, false, {}, statement.binaryRows}});
    // The rows stay in libpq's result: the model reads each field once, in place.
    const QList<JivPostgresConnection::Result> answers = _connection.run(units, _timeoutMs, JivPostgresConnection::Tables);
    // Sized by the statements, not the answers: a statement left without an answer keeps a default
    // Result.
    QList<Result> results(statements.size());
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const JivPostgresConnection::Result& answer = answers.at(i);
        Result& result = results[i];
        switch (answer.outcome) {
        case JivPostgresConnection::Done:
            result.rows = TarnSqlRows(answer.table);
            break;
        case JivPostgresConnection::Failed:
            result.errorType = StatementError;
            // An SQLSTATE consists of ASCII digits and letters, so Latin-1 loses nothing.
            result.errorNumber = QString::fromLatin1(answer.sqlState);
            result.error = answer.error;
            break;
        case JivPostgresConnection::Unknown:
            // The session broke, timed out or was never open: nothing was read.
            result.errorType = ConnectionError;
            // The text comes from the connection, not from the answer as for a failed statement.
            result.error = _connection.errorString();
            break;
        }
    }
    return results;
}
