/*
 * JivDatabaseOperation: a default operation that stores or reads its data in an SQL
 * database named by its property databaseUri (see jivdatabaseuri.h for the form).
 *
 * One thread, one connection: an operation is called from several threads (processing,
 * the engine's thread for slots and property writes, the starting thread for check()),
 * and Qt allows a connection only in the thread that made it. So all database work of
 * the operation runs in its own database thread (JivDatabaseThread), one piece of work
 * at a time: runInDatabaseThread(task) runs the task there and returns when it has
 * finished (an exception of the task is thrown again in the caller);
 * postToDatabaseThread(task) queues a task there without waiting for it. The connection,
 * every QSqlQuery on it and the PostgreSQL session belong to that thread; a subclass
 * makes its queries inside its tasks.
 *
 * Connection: isConnected(), openConnection(), closeConnection() run in the database
 * thread whoever calls them. openConnection() parses the URI and calls the virtual
 * createDatabase() with its parts (scheme, user, password, host, the port as written or
 * -1, database name); subclasses override it to learn the parts and call the base, which
 * registers and opens the connection. For the schemes "null" and "qt" the base takes the
 * parameters of the connection that the host registered under the host part and opens a
 * copy of it in the database thread. A PostgreSQL session then runs in UTC ("SET TIME
 * ZONE 'UTC'"), so that time stamps written as UTC wall clock literals are stored as
 * written. The connection goes at the next openConnection(), at closeConnection() or
 * with the operation.
 *
 * Statements: exec(query) runs a prepared query, exec(query, text) a statement without
 * parameters (one round trip, no server-side prepare); call them in a task. Both return
 * true on success. A statement that fails because the connection broke (the server
 * restarted) is run once more after the connection has been opened again (queries made
 * on it stay usable); PostgreSQL never commits a statement whose session died before it
 * completed, so the second run does not double a row. Any other failure is logged
 * (once while the same error repeats) and then, in the ignore-errors mode, only returns
 * false; otherwise it throws JivExecutionException.
 *
 * URI changes: setDatabaseUri() stores the text; a connection made for an older URI
 * counts as not connected from then on, so the next use reconnects.
 *
 * Logging: under the operation's module; the URI only ever appears without its
 * password. A connection that cannot be opened is logged once until one opens again.
 *
 * Thread safety: every member may be called from any thread. db() and driver() give
 * the database thread's connection: use them (and the queries made on them) only inside
 * a task. Do not call runInDatabaseThread() while holding a lock that a task takes.
 */
#ifndef JIVDATABASEOPERATION_H
#define JIVDATABASEOPERATION_H

#include "platform/database/jivdatabaseglobal.h"
#include "platform/keel/jivdefaultoperation.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

class QSqlDriver;
class QSqlQuery;
class QThread;

class JIVDATABASE_EXPORT JivDatabaseOperation : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(QString databaseUri READ databaseUri WRITE setDatabaseUri)

public:
    explicit JivDatabaseOperation(QObject* parent = nullptr);
    ~JivDatabaseOperation() override;

    QString databaseUri() const;
    void setDatabaseUri(const QString& uri);

    bool ignoreErrors() const;
    // With true a failed statement only makes exec() return false.
    void setIgnoreErrors(bool ignore);

    // Whether there is an open connection made for the current URI.
    bool isConnected() const;
    // Closes the connection and opens a new one; false on failure.
    bool openConnection();
    void closeConnection();
    // The connection (invalid when there is none) and its driver.
    QSqlDatabase db() const;
    QSqlDriver* driver() const;

    // Runs a prepared query (prepare failures are reported here too).
    bool exec(QSqlQuery& query);
    // Runs a statement text that has no parameters on the query's connection.
    bool exec(QSqlQuery& query, const QString& statement);

    // Runs task in the database thread and returns when it has run.
    void runInDatabaseThread(const std::function<void()>& task);
    // Hands task to the database thread, after the tasks before it, and returns at once.
    void postToDatabaseThread(std::function<void()> task);
    // The database thread while it runs (it starts with the first task), else null.
    QThread* databaseThread() const;

protected:
    // Makes and opens the connection for the URI's parts; an invalid QSqlDatabase on
    // failure (logged). port is -1 when the URI gives none. Called in the database
    // thread; register new connections under connectionName().
    virtual QSqlDatabase createDatabase(const QString& scheme, const QString& user, const QString& password,
                                        const QString& host, int port, const QString& database);
    // A connection name not used before in this process.
    QString connectionName();

private:
    bool run(QSqlQuery& query, const QString* statement);
    bool connectedNow() const;
    bool openNow();
    void closeNow();
    bool reopenConnection();
    void reportFailure(const QString& statement, const QString& error);
    void reportOpenFailure(const QString& message);

    struct Private;
    std::unique_ptr<Private> d;
};

#endif // JIVDATABASEOPERATION_H
