#include "gui/models/tarnobservationstore.h"

#include "core/tarnstorageaddress.h"

TarnObservationStore TarnObservationStore::forRemoteEngine(const QString& databaseUri, const QString& serverAddress)
{
    TarnObservationStore store;
    // An engine without a store is read as a database on the empty address: the SQL
    // model then finds nothing stored and says why.
    if (TarnStorageAddress::kind(databaseUri) != TarnStorageAddress::ReportFiles) {
        store.kind = Database;
        store.uri = databaseUri;
        return store;
    }
    store.kind = ReportFiles;
    // An engine made in this process behind the remote interface writes where this
    // process can read; an engine server makes its report folder readable at this path.
    store.uri = serverAddress.startsWith(QStringLiteral("class://"), Qt::CaseSensitive)
                    ? databaseUri
                    : serverAddress + QStringLiteral("/data/reports/");
    return store;
}
