/*
 * JivPostgresConnection: one PostgreSQL session through libpq whose every wait has a
 * deadline and can be called off.
 *
 * Concept: a writer that must never hold up its caller cannot use a blocking client: a
 * server that is stopped (not dead) keeps its sockets open and acknowledged, so a
 * blocking connect or statement waits for ever. Here the connect and every round trip
 * run on a non-blocking socket, in slices of at most 100 ms; each slice checks the
 * deadline and the abort flag the owner gave. A round trip that overruns ends the
 * session (the server may still be working on it, so the session cannot be reused).
 *
 * Round trips: run(units) sends all statements of all units at once through libpq's
 * pipeline mode, with a synchronisation point after each unit, and then reads every
 * result: one round trip however many statements. Each unit is one transaction on the
 * server: when one of its statements fails the rest of the unit is skipped and nothing
 * of it is kept; the units after it run all the same. Statement text uses "?" for bound
 * values (a null QByteArray is SQL NULL), sent as text, or all of a statement's values in
 * the server's binary form (JivPostgresArray) when the statement says so; the text then
 * casts each value to its type ("?::float8[]").
 *
 * Prepared statements: a statement with a name is parsed and planned once per session,
 * in a synchronisation segment of its own ahead of the first unit that runs it, and run
 * by name after that, so that a statement that is sent many times costs the server no
 * parsing. One name stands for one text. A session that is opened again prepares again.
 *
 * Outcomes per unit: Done (committed; the rows of its first statement are returned: as a
 * copy of every field, or as libpq's own block read in place, JivPostgresResult, when
 * run() is asked for tables, which spares a reader of many rows a copy per field),
 * Failed (a statement error: the server answered, nothing of the unit was kept), or, when
 * the session broke, timed out or was called off, Unknown for the units whose end was
 * not confirmed: the last of them may or may not have been committed.
 *
 * Session: opened with open(uri, timeout); the session runs in UTC (time stamps are
 * written as UTC wall clock literals). The password is only ever sent to the server;
 * messages name the server without it.
 *
 * Thread safety: none; one thread uses an object (the owner's database thread). The
 * abort flag may be raised and the progress counter read from any thread.
 */
#ifndef JIVPOSTGRESCONNECTION_H
#define JIVPOSTGRESCONNECTION_H

#include "platform/database/jivdatabaseglobal.h"
#include "platform/database/jivpostgresresult.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <atomic>

class JivDatabaseUri;
class QDeadlineTimer;
struct pg_conn;
struct pg_result;

class JIVDATABASE_EXPORT JivPostgresConnection
{
public:
    struct Statement
    {
        QByteArray text;
        QList<QByteArray> values;
        // The values are in binary form, not text.
        bool binary = false;
        // Prepared once per session under this name; empty: parsed each time.
        QByteArray name = {};
        // The rows come back in the server's binary form (JivPostgresResult reads it),
        // which spares the server turning every time and real into text.
        bool binaryRows = false;
    };
    using Unit = QList<Statement>;
    enum Outcome { Done, Failed, Unknown };
    struct Result
    {
        Outcome outcome = Unknown;
        QString error;
        QByteArray sqlState;
        // The rows of the unit's first statement: copied field by field (FieldCopies)...
        QList<QList<QByteArray>> rows;
        // ...or as libpq holds them (Tables).
        JivPostgresResult table;
    };
    enum RowForm { FieldCopies, Tables };

    JivPostgresConnection() = default;
    ~JivPostgresConnection();
    JivPostgresConnection(const JivPostgresConnection&) = delete;
    JivPostgresConnection& operator=(const JivPostgresConnection&) = delete;

    // A raised flag ends any wait within a slice.
    void setAbortFlag(const std::atomic<bool>* abort) { _abort = abort; }
    // Counts up by one for every statement the server answers: a sign of life that an
    // owner may watch from any thread while a long round trip runs.
    void setProgressCounter(std::atomic<qint64>* counter) { _progress = counter; }

    // Opens a session for a "psql" URI within timeoutMs; false with errorString().
    // applicationName names the session in the server's activity view.
    bool open(const JivDatabaseUri& uri, int timeoutMs, const QByteArray& applicationName = QByteArray());
    bool isOpen() const;
    void close();
    QString errorString() const { return _error; }
    // The server process of the last session opened (kept after close), 0 before any.
    int backendPid() const { return _backendPid; }

    // Runs the units in one round trip within timeoutMs; one result per unit. A session
    // that broke on the way is closed.
    QList<Result> run(const QList<Unit>& units, int timeoutMs, RowForm form = FieldCopies);

    // The libpq form of a statement text: "?" becomes $1, $2, ... in order.
    static QByteArray numberedParameters(const QByteArray& text);

private:
    enum Wait { Readable = 1, Writable = 2 };
    bool waitFor(int what, const QDeadlineTimer& deadline);
    bool flush(const QDeadlineTimer& deadline);
    bool readResult(const QDeadlineTimer& deadline);
    bool send(const Statement& statement);
    // The next statement's answer, counted as progress; null when the session broke.
    pg_result* takeAnswer(const QDeadlineTimer& deadline);
    // Reads past the null result that ends each statement's answers.
    bool endAnswer(const QDeadlineTimer& deadline);
    bool readPrepared(const QByteArray& name, const QDeadlineTimer& deadline);
    bool readSync(const QDeadlineTimer& deadline);
    void fail(const QString& message);

    pg_conn* _connection = nullptr;
    const std::atomic<bool>* _abort = nullptr;
    std::atomic<qint64>* _progress = nullptr;
    QString _error;
    int _backendPid = 0;
    // The statements prepared in this session, and why a prepare failed.
    QSet<QByteArray> _prepared;
    QHash<QByteArray, QString> _prepareErrors;
};

#endif // JIVPOSTGRESCONNECTION_H
