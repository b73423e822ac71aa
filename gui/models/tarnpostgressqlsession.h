/*
 * TarnPostgresSqlSession: a TarnSqlSession on a PostgreSQL server through the platform's
 * libpq session (JivPostgresConnection), for the "psql" scheme.
 *
 * Concept: the model reads in the GUI thread, and a blocking client waits for ever on a
 * server that is stopped but keeps its sockets open. Here the connect and every batch
 * have a deadline (timeoutMs each): the GUI thread waits at most that long, and a batch
 * that overruns closes the session (connection error), so the next read opens a new
 * one. A batch is one round trip (pipeline mode), however many statements it holds.
 *
 * Life cycle and thread: see TarnSqlSession.
 */
#ifndef TARNPOSTGRESSQLSESSION_H
#define TARNPOSTGRESSQLSESSION_H

#include "gui/models/tarnsqlsession.h"
#include "platform/database/jivpostgresconnection.h"

class JivDatabaseUri;

class TARNGUI_EXPORT TarnPostgresSqlSession : public TarnSqlSession
{
public:
    explicit TarnPostgresSqlSession(int timeoutMs);
    ~TarnPostgresSqlSession() override;

    // False with errorString() (which never holds the password).
    bool open(const JivDatabaseUri& uri);
    QString errorString() const { return _connection.errorString(); }

    bool isOpen() const override;
    void close() override;
    QList<Result> run(const QList<Statement>& statements) override;

private:
    JivPostgresConnection _connection;
    int _timeoutMs;
};

#endif // TARNPOSTGRESSQLSESSION_H
