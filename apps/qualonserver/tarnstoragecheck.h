/*
 * TarnStorageCheck: whether this engine server can store results where a storage
 * address (the engine's databaseUri) points, asked before the engine is let use it: at
 * the server's start, and when a remote client writes databaseUri while the line runs,
 * so that a store that cannot work is refused with its reason and the one in use kept.
 * The kind of store is the address's (TarnStorageAddress):
 *
 *   None          no writer: nothing is stored, and that is allowed
 *   ReportFiles   the report writer does not make its folder, so the check makes it
 *                 when missing; writing is what the writer will do, so a probe file is
 *                 written in it and removed again
 *   Database      what the database writer needs: a readable URI of PostgreSQL
 *                 ("psql://", the one database it stores in; no connection of a host
 *                 program, this server registers none), a database that accepts a
 *                 session within connectTimeoutSeconds, and in it every table and
 *                 column the writer stores in (base/database/sql/qualon-schema.sql),
 *                 found through the session's search path as the writer's statements
 *                 find them
 *
 * problem() returns why the address cannot be used, as one line that shows a database
 * URI only without its password, or an empty text when it can.
 *
 * Threads: any; each check opens a session of its own.
 */
#ifndef TARNSTORAGECHECK_H
#define TARNSTORAGECHECK_H

#include <QString>

class JivPostgresConnection;

class TarnStorageCheck
{
public:
    // How long a check waits for the database to answer, to connect and to list its tables.
    static constexpr int connectTimeoutSeconds = 5;

    static QString problem(const QString& uri);

private:
    static QString reportFolderProblem(const QString& folder);
    static QString databaseProblem(const QString& uri);
    static QString resultTablesProblem(JivPostgresConnection& session, const QString& shown);
};

#endif // TARNSTORAGECHECK_H
