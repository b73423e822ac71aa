/*
 * TarnQtSqlSession: a TarnSqlSession on a connection of Qt's SQL layer, for every scheme
 * but "psql": a connection that the host program registered ("null", "qt") or one the
 * model registered with the driver "Q" + the scheme.
 *
 * Concept: each statement text is prepared once per session and its query kept, then
 * only bound and executed. Values come back as text: a date-time as its date and time
 * fields (the driver hands timestamps out as local times; a wall clock inside a local
 * daylight-saving gap would otherwise be lost), a NULL as a null text.
 *
 * Waits: the driver's own; statements run one after another. The model's own database
 * ("psql") does not come here, since its waits are bounded (TarnPostgresSqlSession).
 *
 * Life cycle: the session removes the connection from the SQL layer when it closes,
 * unless the host registered it. Thread: see TarnSqlSession.
 */
#ifndef TARNQTSQLSESSION_H
#define TARNQTSQLSESSION_H

#include "gui/models/tarnsqlsession.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>

class TARNGUI_EXPORT TarnQtSqlSession : public TarnSqlSession
{
public:
    // owned: whether close() removes the connection from the SQL layer.
    TarnQtSqlSession(const QSqlDatabase& database, bool owned);
    ~TarnQtSqlSession() override;

    QSqlDatabase database() const { return _database; }

    bool isOpen() const override;
    void close() override;
    QList<Result> run(const QList<Statement>& statements) override;

private:
    QSqlDatabase _database;
    QHash<QByteArray, QSqlQuery> _queries;
    bool _owned;
};

#endif // TARNQTSQLSESSION_H
