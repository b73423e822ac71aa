/*
 * TarnStorageCheck: whether this engine server can store results where a storage
 * address (the engine's databaseUri) points, asked before the engine is let use it: at
 * the server's start, and when a remote client writes databaseUri while the line runs,
 * so that a store that cannot work is refused with its reason and the one in use kept.
 *
 *   ""                 no writer: nothing is stored, and that is allowed
 *   "file://" folder   the report writer does not make its folder, so the check makes
 *                      it when missing; writing is what the writer will do, so a probe
 *                      file is written in it and removed again
 *   anything else      a database URI: it must be readable, name a driver that is
 *                      installed and no connection of a host program (this server
 *                      registers none), and the database must accept a connection
 *                      within connectTimeoutSeconds
 *
 * problem() returns why the address cannot be used, as one line that shows a database
 * URI only without its password, or an empty text when it can.
 *
 * Threads: any; each check opens a connection of its own name.
 */
#ifndef TARNSTORAGECHECK_H
#define TARNSTORAGECHECK_H

#include <QString>

class TarnStorageCheck
{
public:
    // How long a check waits for the database to answer.
    static constexpr int connectTimeoutSeconds = 5;

    static QString problem(const QString& uri);

private:
    static QString reportFolderProblem(const QString& folder);
    static QString databaseProblem(const QString& uri);
};

#endif // TARNSTORAGECHECK_H
