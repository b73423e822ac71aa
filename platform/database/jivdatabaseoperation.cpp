/*
 * Runs SQL statements over one Qt connection that is opened, used and closed in a thread of its
 * own. Public calls pass a lambda to that thread, where openNow, closeNow, run and
 * reopenConnection do the work on the shared private state. A URI change only raises a generation
 * number; the connection made for the earlier URI then counts as not connected until
 * openConnection replaces it. openConnection must come before the first statement, since exec
 * revives a connection that has died but does not make a first one. Failures end in reportFailure
 * or reportOpenFailure, which keep repeats out of the log.
 */
#include "platform/database/jivdatabaseoperation.h"

#include "platform/database/jivdatabasethread.h"
#include "platform/database/jivdatabaseuri.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <mutex>

namespace {

const QString postgresDriver = QStringLiteral("QPSQL");

// Qt keeps connection names in one registry for the process, so each operation takes its own
// number from here to keep its names apart from those of other operations.
std::atomic<quint64> operationSerial{0};

// A statement as it may appear in a log line: at most 100 characters.
QString shortened(const QString& statement)
{
    // A statement of exactly 100 characters stays whole; one of 250 becomes its first 97 plus
    // three dots, again 100.
    if (statement.size() <= 100)
        return statement;
    return statement.left(97) + QLatin1String("...");
}

// Null on success, else the error.
QString setUtcSession(const QSqlDatabase& connection)
{
    QSqlQuery zone(connection);
    if (zone.exec(QStringLiteral("SET TIME ZONE 'UTC'")))
        return QString();
    const QString error = zone.lastError().text();
    // Callers test isNull() for success, so a failure without any text must become an empty but
    // non-null string.
    return error.isNull() ? QString(QLatin1String("")) : error;
}

} // namespace

// The mutex guards uri, generation, ignoreErrors and lastFailure, which any caller's thread may
// reach. The atomics need no lock, and namePrefix is set once in the constructor.
struct JivDatabaseOperation::Private
{
    mutable std::mutex mutex;
    QString uri;
    // Bumped by every URI change; the connection carries the generation it was made for.
    quint64 generation = 1;
    bool ignoreErrors = false;
    QString lastFailure;
    std::atomic<bool> openFailed{false};
    QString namePrefix;
    std::atomic<quint64> nextName{0};

    // Touched only in the database thread.
    QSqlDatabase connection;
    bool owned = false;
    quint64 connectionGeneration = 0;

    // Last member: destroyed (and so stopped) first.
    JivDatabaseThread thread{QStringLiteral("database")};
};

JivDatabaseOperation::JivDatabaseOperation(QObject* parent)
    : JivDefaultOperation(parent)
    , d(std::make_unique<Private>())
{
    // The first operation gets "jivdatabase-1-". The closing dash matters to the prefix test in
    // openNow: without it, operation 1 would also match the names of operation 12.
    d->namePrefix = QStringLiteral("jivdatabase-%1-").arg(++operationSerial);
}

JivDatabaseOperation::~JivDatabaseOperation()
{
    if (d->thread.isRunning()) {
        // The connection goes in the thread that made it.
        d->thread.run([this] { closeNow(); });
        // Stopping comes after closeNow, because once the thread has ended nothing could close the
        // connection where it was made.
        d->thread.stop();
    }
}

QString JivDatabaseOperation::databaseUri() const
{
    QMutexLocker lock(&d->mutex);
    return d->uri;
}

void JivDatabaseOperation::setDatabaseUri(const QString& uri)
{
    QMutexLocker lock(&d->mutex);
    // Setting the same URI again leaves the generation alone, so an open connection stays current.
    if (uri == d->uri)
        return;
    d->uri = uri;
    ++d->generation;
}

bool JivDatabaseOperation::ignoreErrors() const
{
    QMutexLocker lock(&d->mutex);
    return d->ignoreErrors;
}

void JivDatabaseOperation::setIgnoreErrors(bool ignore)
{
    QMutexLocker lock(&d->mutex);
    d->ignoreErrors = ignore;
}

void JivDatabaseOperation::runInDatabaseThread(const std::function<void()>& task)
{
    d->thread.run(task);
}

void JivDatabaseOperation::postToDatabaseThread(std::function<void()> task)
{
    d->thread.post(std::move(task));
}

QThread* JivDatabaseOperation::databaseThread() const
{
    return d->thread.thread();
}

bool JivDatabaseOperation::isConnected() const
{
    // The task writes to this local by reference, so the result depends on run() returning only
    // after the task has finished. The other calls that return a result work the same way.
    bool connected = false;
    d->thread.run([&] { connected = connectedNow(); });
    return connected;
}

bool JivDatabaseOperation::connectedNow() const
{
    if (!d->connection.isValid() || !d->connection.isOpen())
        return false;
    // An open connection is not enough: after a URI change it still leads to the former database,
    // and the generations differ.
    QMutexLocker lock(&d->mutex);
    return d->connectionGeneration == d->generation;
}

bool JivDatabaseOperation::openConnection()
{
    bool opened = false;
    d->thread.run([&] { opened = openNow(); });
    return opened;
}

void JivDatabaseOperation::closeConnection()
{
    d->thread.run([this] { closeNow(); });
}

void JivDatabaseOperation::closeNow()
{
    // The name is read first because the reset handle no longer knows it.
    const QString name = d->connection.connectionName();
    // The handle first, so that the SQL layer sees no user left when the name goes.
    d->connection = QSqlDatabase();
    if (d->owned && !name.isEmpty())
        QSqlDatabase::removeDatabase(name);
    d->owned = false;
    // Generations start at 1 and only grow, so 0 matches none of them.
    d->connectionGeneration = 0;
}

bool JivDatabaseOperation::openNow()
{
    // The old connection goes before the new URI is even looked at, so a failed opening leaves the
    // operation without a connection.
    closeNow();
    QString uri;
    quint64 generation = 0;
    {
        // URI and generation are copied under one lock so that they belong together. If the URI
        // changes while the connection is being opened, say from generation 3 to 4, the connection
        // is stored with 3 and connectedNow reports false.
        QMutexLocker lock(&d->mutex);
        uri = d->uri;
        generation = d->generation;
    }
    const JivDatabaseUri parsed(uri);
    if (!parsed.isValid()) {
        reportOpenFailure(tr("Database uri has not been set or it is incorrectly formatted."));
        return false;
    }
    QSqlDatabase connection = createDatabase(parsed.scheme(), parsed.userName(), parsed.password(), parsed.host(),
                                             parsed.port(), parsed.databaseName());
    const QString name = connection.connectionName();
    // Only names built by connectionName() carry the prefix. A connection under another name is
    // used but not removed from Qt's registry, here or in closeNow.
    const bool owned = name.startsWith(d->namePrefix);
    if (!connection.isValid() || !connection.isOpen()) {
        // Qt expects no handle to be in use when a name is removed, so the local one is emptied
        // first. createDatabase has already reported the reason.
        connection = QSqlDatabase();
        if (owned)
            QSqlDatabase::removeDatabase(name);
        return false;
    }
    if (connection.driverName() == postgresDriver) {
        // Time stamps are written as UTC wall clock literals; a session in another zone
        // would shift them on the way into "timestamp" columns.
        const QString error = setUtcSession(connection);
        if (!error.isNull()) {
            connection = QSqlDatabase();
            if (owned)
                QSqlDatabase::removeDatabase(name);
            reportOpenFailure(tr("Cannot set the time zone of the database session: %1").arg(error));
            return false;
        }
    }
    // The members are set only after every check has passed; the failure returns above leave them
    // as closeNow did.
    d->connection = connection;
    d->owned = owned;
    d->connectionGeneration = generation;
    // exchange() gives the former value, so the message appears only if a failed opening was
    // recorded before, and once per recovery.
    if (d->openFailed.exchange(false))
        jivLog(logModule(), QtInfoMsg, "%s",
               tr("Connected to %1 again.").arg(parsed.toDisplayString()).toLocal8Bit().constData());
    return true;
}

QSqlDatabase JivDatabaseOperation::db() const
{
    QSqlDatabase connection;
    // The handle is copied in the database thread, the only one that touches the member. The copy
    // shares the same connection, so it too should be used only in that thread.
    d->thread.run([&] { connection = d->connection; });
    return connection;
}

QSqlDriver* JivDatabaseOperation::driver() const
{
    return db().driver();
}

QString JivDatabaseOperation::connectionName()
{
    // The counter moves on with every attempt, failed ones included, so a name is not used twice:
    // "jivdatabase-1-1", then "jivdatabase-1-2".
    return d->namePrefix + QString::number(++d->nextName);
}

QSqlDatabase JivDatabaseOperation::createDatabase(const QString& scheme, const QString& user, const QString& password,
                                                  const QString& host, int port, const QString& database)
{
    // With such a scheme the host part holds the name of a registered connection, not a machine.
    if (JivDatabaseUri::isNamedConnectionScheme(scheme)) {
        // The host registered that connection in its own thread; a copy with the same
        // parameters is opened here (Qt would refuse the original in this thread).
        if (QSqlDatabase::contains(host)) {
            const QString name = connectionName();
            QSqlDatabase copy = QSqlDatabase::cloneDatabase(host, name);
            if (copy.isValid() && copy.open())
                return copy;
            copy = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        }
        // Reached both when no connection has that name and when its copy could not be opened.
        reportOpenFailure(tr("Cannot open database connection \"%1\"").arg(host));
        return QSqlDatabase();
    }
    const QString driverName = JivDatabaseUri::driverName(scheme);
    if (!QSqlDatabase::isDriverAvailable(driverName)) {
        reportOpenFailure(tr("There is no database driver available for \"%1\"").arg(scheme));
        return QSqlDatabase();
    }
    const QString name = connectionName();
    QSqlDatabase connection = QSqlDatabase::addDatabase(driverName, name);
    if (!connection.isValid()) {
        connection = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        reportOpenFailure(tr("Cannot create database driver for \"%1\"").arg(scheme));
        return QSqlDatabase();
    }
    connection.setHostName(host);
    connection.setDatabaseName(database);
    connection.setUserName(user);
    connection.setPassword(password);
    // A port of -1 means none was given and selects the scheme's default; any other number is
    // passed on as it is.
    connection.setPort(port == -1 ? JivDatabaseUri::defaultPort(scheme) : port);
    if (driverName == postgresDriver) {
        // A host that does not answer must not hold the database thread for minutes.
        connection.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    if (!connection.open()) {
        // The error text belongs to the connection, so it is copied before the handle is dropped.
        const QString error = connection.lastError().text();
        connection = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        reportOpenFailure(tr("Cannot open database connection to %1/%2").arg(host, database) + QLatin1String(": ")
                          + error);
        return QSqlDatabase();
    }
    return connection;
}

bool JivDatabaseOperation::exec(QSqlQuery& query)
{
    bool ok = false;
    d->thread.run([&] { ok = run(query, nullptr); });
    return ok;
}

bool JivDatabaseOperation::exec(QSqlQuery& query, const QString& statement)
{
    bool ok = false;
    d->thread.run([&] { ok = run(query, &statement); });
    return ok;
}

bool JivDatabaseOperation::run(QSqlQuery& query, const QString* statement)
{
    bool ok = false;
    // A null statement means that the caller has prepared the query and bound its values;
    // otherwise the text is executed directly.
    if (statement)
        ok = query.exec(*statement);
    else
        ok = !query.lastError().isValid() && query.exec(); // a failed prepare leaves its error
    if (ok) {
        QMutexLocker lock(&d->mutex);
        d->lastFailure.clear();
        return true;
    }

    // Text and error are saved now because clear() below wipes both from the query.
    const QString text = statement ? *statement : query.lastQuery();
    QString error = query.lastError().text();
    // An ordinary SQL error leaves the connection open, so it skips this block and is reported
    // without a second run.
    if (d->connection.isValid() && !d->connection.isOpen()) {
        // The driver closed the connection: the session died (a server restart), while
        // preparing or running. The statement did not complete there, so it is run once
        // more on a new session.
        const QVariantList values = statement ? QVariantList() : query.boundValues();
        query.clear(); // lets go of the broken session's statement
        // If reopening fails, the first error stays in place and is the one reported; only a
        // failed second run replaces it.
        if (reopenConnection()) {
            if (statement) {
                ok = query.exec(text);
            } else {
                // The new session knows nothing of the old prepared statement, so it is prepared
                // again and the saved values are bound in their order.
                ok = query.prepare(text);
                for (const QVariant& value : values)
                    query.addBindValue(value);
                ok = ok && query.exec();
            }
            if (!ok)
                error = query.lastError().text();
        }
        if (ok) {
            QMutexLocker lock(&d->mutex);
            d->lastFailure.clear();
            return true;
        }
    }
    reportFailure(text, error);
    return false;
}

bool JivDatabaseOperation::reopenConnection()
{
    // The same connection object is opened again, so that queries made on it (the
    // caller's among them) keep a live driver.
    QSqlDatabase& connection = d->connection;
    if (!connection.isValid())
        return false;
    {
        QMutexLocker lock(&d->mutex);
        // Opening again would use the parameters of the earlier URI and run the statement on the
        // wrong database; openConnection has to make the new connection.
        if (d->connectionGeneration != d->generation)
            return false;
    }
    connection.close();
    if (!connection.open()) {
        reportOpenFailure(tr("Cannot open database connection to %1/%2").arg(connection.hostName(), connection.databaseName())
                          + QLatin1String(": ") + connection.lastError().text());
        return false;
    }
    if (connection.driverName() == postgresDriver) {
        const QString error = setUtcSession(connection);
        if (!error.isNull()) {
            // Left open, the session would serve the next statement in the wrong zone. Closed but
            // still valid, it makes a later failing statement try the reopening again.
            connection.close();
            reportOpenFailure(tr("Cannot set the time zone of the database session: %1").arg(error));
            return false;
        }
    }
    // databaseUri() locks the mutex itself, so the lock taken above must have been released by
    // this point.
    if (d->openFailed.exchange(false))
        jivLog(logModule(), QtInfoMsg, "%s",
               tr("Connected to %1 again.").arg(JivDatabaseUri::withoutPassword(databaseUri())).toLocal8Bit().constData());
    return true;
}

void JivDatabaseOperation::reportFailure(const QString& statement, const QString& error)
{
    bool ignore = false;
    bool repeated = false;
    {
        // The lock covers only the shared fields; logging and throwing happen after its release.
        QMutexLocker lock(&d->mutex);
        ignore = d->ignoreErrors;
        // Only the error text is compared, not the statement: two statements failing in a row with
        // the same error give one log line. A success clears the text, so the next failure is
        // logged again.
        repeated = d->lastFailure == error;
        d->lastFailure = error;
    }
    if (!repeated)
        jivLog(logModule(), QtWarningMsg, "%s",
               tr("Failed SQL query: %1\n\tError message: %2.").arg(shortened(statement), error).toLocal8Bit().constData());
    // With errors ignored, exec returns false instead of throwing.
    if (!ignore)
        throw JivExecutionException(tr("The database statement failed: %1").arg(error));
}

void JivDatabaseOperation::reportOpenFailure(const QString& message)
{
    // While the database stays away every task tries again; one message says it all.
    if (!d->openFailed.exchange(true))
        jivLog(logModule(), QtWarningMsg, "%s", message.toLocal8Bit().constData());
}
