#include "gui/models/tarnobservationstore.h"

TarnObservationStore TarnObservationStore::forRemoteEngine(const QString& databaseUri, const QString& serverAddress)
{
    TarnObservationStore store;
    if (!databaseUri.startsWith(QStringLiteral("file://"), Qt::CaseSensitive)) {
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
