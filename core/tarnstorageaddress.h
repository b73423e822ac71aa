/*
 * TarnStorageAddress: what kind of store a storage address (the engine's databaseUri)
 * names. This is the one place that reads the kind from the address: the engine's choice
 * of result writer, the engine server's storage check, summary and served report folder,
 * and the client's choice of the model that reads a remote engine's results back all ask
 * here, so that they never disagree about an address.
 *
 *   ""                  None          no writer; nothing is stored
 *   "file://" + folder  ReportFiles   the report text files of the text-file writer in
 *                                     folder (the rest of the address as written, empty
 *                                     too); the prefix is compared case-sensitively
 *   anything else       Database      a database URI (JivDatabaseUri reads its parts; the
 *                                     database writer stores in PostgreSQL only)
 *
 * A new kind of store is one kind here and its row in each place that asks.
 *
 * Thread safety: pure functions, callable from any thread.
 */
#ifndef TARNSTORAGEADDRESS_H
#define TARNSTORAGEADDRESS_H

#include "core/tarncore_global.h"

#include <QString>

class TARNCORE_EXPORT TarnStorageAddress
{
public:
    enum Kind { None, ReportFiles, Database };

    static Kind kind(const QString& address);
    // The report folder of a ReportFiles address; empty for any other.
    static QString reportFolder(const QString& address);
    // The address of the report files in folder.
    static QString ofReportFolder(const QString& folder);
};

#endif // TARNSTORAGEADDRESS_H
