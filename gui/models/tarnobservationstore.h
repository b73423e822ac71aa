/*
 * TarnObservationStore: where the observation model of a remote engine reads back what
 * is not in memory, chosen from the kind of store the engine's databaseUri names
 * (TarnStorageAddress) and the client's address.
 *
 *   databaseUri "file://..."  address "class://..."  the report files at databaseUri
 *   databaseUri "file://..."  any other address      the report files at address + "/data/reports/"
 *   anything else, empty too  any address            the database at databaseUri
 *
 * The "class://" test is case-sensitive, as the "file://" one is. A value type; a local
 * engine needs no store (its model is fed live only).
 */
#ifndef TARNOBSERVATIONSTORE_H
#define TARNOBSERVATIONSTORE_H

#include "gui/application/tarngui_global.h"

#include <QString>

class TARNGUI_EXPORT TarnObservationStore
{
public:
    enum Kind { ReportFiles, Database };

    static TarnObservationStore forRemoteEngine(const QString& databaseUri, const QString& serverAddress);

    Kind kind = Database;
    QString uri;
};

#endif // TARNOBSERVATIONSTORE_H
