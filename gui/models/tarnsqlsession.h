/*
 * TarnSqlSession: the SQL model's session with a result database, as statements in and
 * rows of text out.
 *
 * Concept: the model reads a handful of statements per browse step; each runs on its own
 * (one statement, one transaction) and its rows come back as texts (TarnSqlRows), so
 * that the model parses times, numbers and values in one way whatever the driver. Values are bound as
 * text ("?" in the statement); a null QByteArray is SQL NULL, as is a null field.
 * run() takes a batch and returns one result per statement in order: the PostgreSQL
 * session sends the whole batch in one round trip, others run it statement by statement.
 *
 * Times: the session runs in UTC and a time travels as "yyyy-MM-dd hh:mm:ss.zzz", the
 * UTC wall clock the writer stored; timeText() and utcTime() are the two directions.
 *
 * Errors: a result's errorType is that of the SQL layer (0 none, 1 connection,
 * 2 statement, 3 transaction, 4 other); errorNumber is the driver's code (a SQLSTATE for
 * PostgreSQL). A session whose connection broke reports itself closed.
 *
 * Life cycle: made open by TarnSqlObservationModel::createDatabase(); close() or the
 * destructor ends it. Thread safety: one thread (the GUI thread) uses a session.
 */
#ifndef TARNSQLSESSION_H
#define TARNSQLSESSION_H

#include "gui/application/tarngui_global.h"
#include "gui/models/tarnsqlrows.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class TARNGUI_EXPORT TarnSqlSession
{
public:
    struct Statement
    {
        QByteArray text;
        QList<QByteArray> values;
        // The rows may come in the server's binary form, where a session can ask for it:
        // for many rows of times and reals, read through TarnSqlRows' typed readers.
        bool binaryRows = false;
    };
    struct Result
    {
        int errorType = 0;
        QString errorNumber;
        QString error;
        TarnSqlRows rows;

        bool isOk() const { return errorType == 0; }
    };
    enum ErrorType { NoError = 0, ConnectionError = 1, StatementError = 2, TransactionError = 3, UnknownError = 4 };

    virtual ~TarnSqlSession();

    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // One result per statement, in order.
    virtual QList<Result> run(const QList<Statement>& statements) = 0;

    // "yyyy-MM-dd hh:mm:ss.zzz" of the UTC fields; a null text for an invalid time.
    static QByteArray timeText(const QDateTime& time);
    // A time as the database writes it ("yyyy-MM-dd hh:mm:ss" with up to six decimals)
    // taken as UTC wall clock; invalid for a null or malformed text.
    static QDateTime utcTime(QByteArrayView text);
};

#endif // TARNSQLSESSION_H
