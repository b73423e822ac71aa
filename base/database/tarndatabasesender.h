/*
 * TarnDatabaseSender: the database writer's side in its database thread: it takes the
 * writer's queued work (TarnDatabaseBacklog), sends it on its own PostgreSQL session
 * (JivPostgresConnection) and gives back what the server did not take.
 *
 * Concept: one drain() runs while work waits. Each round takes the oldest work (up to a
 * product start, whose outcome decides what follows) and sends all of it in one round
 * trip as one transaction, the defect batches of a product that follow one another
 * joined into one insert per table. When a statement of it fails, nothing of the round was kept
 * and it goes again in one round trip with each part its own transaction, so that only
 * the failing part is lost. A session that cannot be opened, breaks or overruns
 * its time-out leaves the work queued; the drain waits (from 0.2 s, doubling to 2 s) and
 * tries again, so an outage delays the rows and loses none unless the backlog's bound
 * is passed. Work whose round trip ended unconfirmed is marked uncertain: before it is
 * sent again, the check statement of each of its parts tells whether the server kept
 * it, so nothing is stored twice. A round that overran may still be running on the old
 * session's server process (a server that was stopped goes on where it was): that
 * process is ended first, and the checks run once it is gone.
 *
 * Failures that are the statement's (the server answered with an error) are not retried:
 * logged once while the same error repeats, and counted: a failed product start loses
 * its product's work, a failed defect batch its defects, a failed closing update its
 * product. An outage is logged once when the session cannot be opened and once when it
 * opens again; the URI is never logged with its password.
 *
 * Threads: drain() and close() run in the writer's database thread only; the settings
 * may be written from any thread, and take effect at the next connect or round trip.
 */
#ifndef TARNDATABASESENDER_H
#define TARNDATABASESENDER_H

#include "base/database/tarndatabasework.h"
#include "platform/database/jivpostgresconnection.h"

#include <QString>
#include <atomic>
#include <functional>

class TarnDatabaseBacklog;

class TarnDatabaseSender
{
public:
    // uri gives the writer's current database URI (called in the database thread).
    TarnDatabaseSender(TarnDatabaseBacklog* backlog, std::function<QString()> uri, const char* logModule);

    std::atomic<int> connectTimeoutMs{5000};
    std::atomic<int> statementTimeoutMs{10000};

    void drain();
    void close();

private:
    bool connect();
    // Sends the work; what is left unsent is returned (empty when all was dealt with).
    QList<TarnDatabaseWork> send(QList<TarnDatabaseWork> work);
    bool checkUncertain(QList<TarnDatabaseWork>& work);
    bool endStrandedSession();
    bool readDescriptionIds(QList<TarnDatabaseWork>& work);
    void failed(TarnDatabaseWork& work, int part, const JivPostgresConnection::Result& result);
    void reportFailure(const QByteArray& statement, const QString& error);

    TarnDatabaseBacklog* _backlog;
    const char* _logModule;
    JivPostgresConnection _session;

    std::function<QString()> _uri;
    // Database thread only: the URI the session was opened for.
    QString _sessionUri;
    // The server process of a session given up under a round, until it is gone.
    int _strandedBackend = 0;
    bool _openFailed = false;
    QString _lastFailure;
};

#endif // TARNDATABASESENDER_H
