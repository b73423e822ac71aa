/*
 * Runs SQL over a libpq session by alternating non-blocking libpq calls with short polls of its
 * socket. open() must succeed before run(), which queues prepares, units and sync points, pushes
 * them out with flush() and then reads the answers in the order they were queued. takeAnswer(),
 * endAnswer(), readSync() and readPrepared() close the session before they report failure, so
 * run() can simply return; waitFor(), readResult() and flush() only set _error and leave the
 * closing to their callers. The two prepare tables describe the current session and are emptied
 * with it.
 */
#include "platform/database/jivpostgresconnection.h"

#include "platform/database/jivdatabaseuri.h"

#include <QDeadlineTimer>
#include <libpq-fe.h>
#include <poll.h>
#include <vector>

namespace {

// The longest single wait: how soon a raised abort flag is seen.
constexpr int sliceMs = 100;

// The text belongs to the connection, so it has to be fetched before PQfinish(). libpq ends its
// messages with a line break, which the trimming removes.
QString messageOf(const PGconn* connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

// Errors that say the session is gone rather than that the statement was wrong: a
// connection failure (class 08) or an operator intervention such as a shutdown (57P).
bool sessionError(const QByteArray& state)
{
    // "57P01" (shutdown) matches, but "57014" (a cancelled query) does not and stays an error of
    // the statement. An empty state matches neither.
    return state.startsWith("08") || state.startsWith("57P");
}

} // namespace

JivPostgresConnection::~JivPostgresConnection()
{
    close();
}

// Reports libpq's last known state without asking the server; a connection lost while idle shows
// only at the next exchange.
bool JivPostgresConnection::isOpen() const
{
    return _connection && PQstatus(_connection) == CONNECTION_OK;
}

// May be called repeatedly. _error and _backendPid stay, so a message set just before closing can
// still be read afterwards.
void JivPostgresConnection::close()
{
    if (_connection) {
        PQfinish(_connection);
        _connection = nullptr;
    }
    // Prepared statements live and die with their session.
    _prepared.clear();
    _prepareErrors.clear();
}

// Callers build the message from the connection, which works because the argument is complete
// before close() frees it.
void JivPostgresConnection::fail(const QString& message)
{
    _error = message;
    close();
}

bool JivPostgresConnection::open(const JivDatabaseUri& uri, int timeoutMs, const QByteArray& applicationName)
{
    close();
    // One deadline covers the whole connect, however many polling steps it takes.
    const QDeadlineTimer deadline(timeoutMs);
    // These arrays must stay alive until PQconnectStartParams() returns, since the parameter lists
    // hold bare pointers into them.
    const QByteArray host = uri.host().toUtf8();
    const QByteArray port = QByteArray::number(uri.effectivePort());
    const QByteArray user = uri.userName().toUtf8();
    const QByteArray password = uri.password().toUtf8();
    const QByteArray database = uri.databaseName().toUtf8();
    // Empty parts are left to libpq's defaults (its environment, the local socket).
    std::vector<const char*> keys;
    std::vector<const char*> values;
    auto add = [&](const char* key, const QByteArray& value) {
        if (!value.isEmpty()) {
            keys.push_back(key);
            values.push_back(value.constData());
        }
    };
    add("host", host);
    add("port", uri.effectivePort() > 0 ? port : QByteArray());
    add("user", user);
    add("password", password);
    add("dbname", database);
    // Time stamps are written as UTC wall clock literals; a session in another zone
    // would shift them on the way into "timestamp" columns. Readers parse the ISO form
    // of what they read back, whatever the server's default style.
    const QByteArray options("-c TimeZone=UTC -c DateStyle=ISO");
    add("options", options);
    add("application_name", applicationName);
    // libpq finds the end of both lists by a null keyword.
    keys.push_back(nullptr);
    values.push_back(nullptr);

    _connection = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!_connection) {
        _error = QStringLiteral("out of memory");
        return false;
    }
    // libpq wants the first step treated as if PQconnectPoll() had just asked for writing: wait
    // until the socket is writable, then poll.
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    for (;;) {
        if (PQstatus(_connection) == CONNECTION_BAD || status == PGRES_POLLING_FAILED) {
            fail(messageOf(_connection));
            return false;
        }
        if (status == PGRES_POLLING_OK)
            break;
        // waitFor() has already set the reason, timeout or abort, so only close() is called;
        // fail() would overwrite it with libpq's text.
        if (!waitFor(status == PGRES_POLLING_READING ? Readable : Writable, deadline)) {
            close();
            return false;
        }
        status = PQconnectPoll(_connection);
    }
    // From here on sends are queued in libpq's memory instead of blocking on a full socket;
    // flush() moves them out.
    if (PQsetnonblocking(_connection, 1) != 0) {
        fail(messageOf(_connection));
        return false;
    }
    _backendPid = PQbackendPID(_connection);
    _error.clear();
    return true;
}

// Waits until the socket is ready for one of the wanted directions. False means aborted or out of
// time, with _error set; a broken socket also counts as ready, and the caller's next libpq call
// finds the error.
bool JivPostgresConnection::waitFor(int what, const QDeadlineTimer& deadline)
{
    for (;;) {
        if (_abort && _abort->load()) {
            _error = QStringLiteral("called off");
            return false;
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0) {
            _error = QStringLiteral("no answer from the database server in time");
            return false;
        }
        // The socket is asked for anew in each slice, because libpq may change it while
        // connecting, for example when it tries another address.
        pollfd descriptor{};
        descriptor.fd = PQsocket(_connection);
        descriptor.events = short(((what & Readable) ? POLLIN : 0) | ((what & Writable) ? POLLOUT : 0));
        // With 250 ms left the slices are 100, 100 and 50 ms. A negative remainder means no
        // deadline and gives full slices. A slice that ends without an event, or is interrupted by
        // a signal, goes round again to the checks above.
        const int ready = ::poll(&descriptor, 1, left < 0 || left > sliceMs ? sliceMs : int(left));
        if (ready > 0)
            return true;
    }
}

bool JivPostgresConnection::flush(const QDeadlineTimer& deadline)
{
    for (;;) {
        // PQflush() gives 0 when everything is out, 1 when data is still queued and -1 on failure.
        const int pending = PQflush(_connection);
        if (pending == 0)
            return true;
        if (pending < 0) {
            _error = messageOf(_connection);
            return false;
        }
        // While the server answers earlier statements it may stop reading: take its
        // answers in, so that neither side waits for the other.
        if (!waitFor(Readable | Writable, deadline) || !PQconsumeInput(_connection)) {
            // run() cleared _error at its start, so a text here comes from waitFor() and is kept;
            // otherwise PQconsumeInput() failed and libpq has the reason.
            if (_error.isEmpty())
                _error = messageOf(_connection);
            return false;
        }
    }
}

// Once this returns true, the next PQgetResult() does not block. Input that has already arrived is
// used without polling.
bool JivPostgresConnection::readResult(const QDeadlineTimer& deadline)
{
    while (PQisBusy(_connection)) {
        if (!waitFor(Readable, deadline))
            return false;
        if (!PQconsumeInput(_connection)) {
            _error = messageOf(_connection);
            return false;
        }
    }
    return true;
}

// Question marks inside single quotes stay: "a = ? and b = '?' and c = ?" becomes "a = $1 and b =
// '?' and c = $2". A doubled quote inside a literal flips the flag twice and so leaves it
// unchanged.
QByteArray JivPostgresConnection::numberedParameters(const QByteArray& text)
{
    QByteArray numbered;
    numbered.reserve(text.size() + 16);
    int next = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '\'')
            quoted = !quoted;
        if (c == '?' && !quoted)
            numbered += '$' + QByteArray::number(++next);
        else
            numbered += c;
    }
    return numbered;
}

// Only queues the statement; nothing is read here. libpq copies the values into its own buffer, so
// the pointer lists may go when this returns.
bool JivPostgresConnection::send(const Statement& statement)
{
    const int count = int(statement.values.size());
    // A null pointer is SQL NULL, while an empty but non-null array is sent as an empty value.
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    values.reserve(count);
    for (const QByteArray& value : statement.values)
        values.push_back(value.isNull() ? nullptr : value.constData());
    // libpq ignores lengths for text values, which end at their zero byte, but needs them for
    // binary ones.
    if (statement.binary) {
        for (const QByteArray& value : statement.values)
            lengths.push_back(int(value.size()));
        formats.assign(count, 1);
    }
    const int* lengthData = statement.binary ? lengths.data() : nullptr;
    const int* formatData = statement.binary ? formats.data() : nullptr;
    if (!statement.name.isEmpty())
        return PQsendQueryPrepared(_connection, statement.name.constData(), count, values.data(), lengthData, formatData,
                                   statement.binaryRows ? 1 : 0);
    // Without values the text goes out untouched, so a "?" used as an operator survives.
    const QByteArray text = statement.values.isEmpty() ? statement.text : numberedParameters(statement.text);
    return PQsendQueryParams(_connection, text.constData(), count, nullptr, values.data(), lengthData, formatData,
                             statement.binaryRows ? 1 : 0);
}

// Reads the sync point that closes a segment. Unlike a statement's answer it has no null result
// after it, so endAnswer() must not follow. Anything else here means the reading has lost its
// place, and the session is closed.
bool JivPostgresConnection::readSync(const QDeadlineTimer& deadline)
{
    if (!readResult(deadline)) {
        close();
        return false;
    }
    PGresult* sync = PQgetResult(_connection);
    const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    PQclear(sync);
    if (!synced)
        fail(messageOf(_connection));
    return synced;
}

// The caller owns the answer and must clear it. Refused and skipped statements give an answer too,
// and so do prepares, so each of these counts as progress.
PGresult* JivPostgresConnection::takeAnswer(const QDeadlineTimer& deadline)
{
    if (!readResult(deadline)) {
        close();
        return nullptr;
    }
    PGresult* answer = PQgetResult(_connection);
    if (!answer) {
        fail(messageOf(_connection));
        return nullptr;
    }
    if (_progress)
        _progress->fetch_add(1);
    return answer;
}

bool JivPostgresConnection::endAnswer(const QDeadlineTimer& deadline)
{
    if (!readResult(deadline)) {
        close();
        return false;
    }
    while (PGresult* rest = PQgetResult(_connection))
        PQclear(rest);
    return true;
}

// Reads one whole prepare segment: the answer, its closing null and the sync point. A refused
// prepare still returns true, because the session is usable; false means that it is closed.
bool JivPostgresConnection::readPrepared(const QByteArray& name, const QDeadlineTimer& deadline)
{
    PGresult* answer = takeAnswer(deadline);
    if (!answer)
        return false;
    if (PQresultStatus(answer) == PGRES_COMMAND_OK) {
        _prepared.insert(name);
        _prepareErrors.remove(name);
    } else {
        const char* state = PQresultErrorField(answer, PG_DIAG_SQLSTATE);
        const QString error = QString::fromUtf8(PQresultErrorMessage(answer)).trimmed();
        if (PQstatus(_connection) == CONNECTION_BAD || sessionError(state ? QByteArray(state) : QByteArray())) {
            PQclear(answer);
            fail(error);
            return false;
        }
        // The statements that run it fail with "does not exist"; they report this instead.
        _prepareErrors.insert(name, error);
    }
    PQclear(answer);
    return endAnswer(deadline) && readSync(deadline);
}

QList<JivPostgresConnection::Result> JivPostgresConnection::run(const QList<Unit>& units, int timeoutMs, RowForm form)
{
    // Each result starts as Unknown, so an early return leaves the units not yet reached correctly
    // marked.
    QList<Result> results(units.size());
    if (!isOpen()) {
        _error = QStringLiteral("not connected");
        return results;
    }
    _error.clear();
    const QDeadlineTimer deadline(timeoutMs);
    if (!PQenterPipelineMode(_connection)) {
        fail(messageOf(_connection));
        return results;
    }
    // Statements first prepared in this round trip, in the order sent, and how many of
    // them go ahead of each unit.
    QList<QByteArray> preparing;
    // If unit 0 uses a and b, and unit 1 uses b and c, preparing is [a, b, c] and preparedAhead is
    // [2, 3]: two prepare answers are read before unit 0 and one more before unit 1.
    QList<qsizetype> preparedAhead;
    preparedAhead.reserve(units.size());
    for (const Unit& unit : units) {
        for (const Statement& statement : unit) {
            // A name whose prepare failed earlier is not in _prepared, so a later run() tries it
            // again.
            if (statement.name.isEmpty() || _prepared.contains(statement.name) || preparing.contains(statement.name))
                continue;
            // A segment of its own: a unit that fails cannot take the prepare with it.
            const QByteArray text = numberedParameters(statement.text);
            // The server takes the parameters' types from the casts in the text.
            if (!PQsendPrepare(_connection, statement.name.constData(), text.constData(), 0, nullptr)
                || !PQpipelineSync(_connection)) {
                fail(messageOf(_connection));
                return results;
            }
            preparing.append(statement.name);
        }
        preparedAhead.append(preparing.size());
        for (qsizetype s = 0; s < unit.size(); ++s) {
            // The server holds its answers until the unit's end unless asked to send
            // them: each answer is a sign of progress to the owner.
            if (!send(unit.at(s)) || (s + 1 < unit.size() && _progress && !PQsendFlushRequest(_connection))) {
                fail(messageOf(_connection));
                return results;
            }
        }
        if (!PQpipelineSync(_connection)) {
            fail(messageOf(_connection));
            return results;
        }
    }
    if (!flush(deadline)) {
        close();
        return results;
    }

    qsizetype prepared = 0;
    for (qsizetype u = 0; u < units.size(); ++u) {
        for (; prepared < preparedAhead.at(u); ++prepared)
            if (!readPrepared(preparing.at(prepared), deadline))
                return results;
        Result& result = results[u];
        bool failed = false;
        // Every statement sent has an answer to read, even after a failure: the skipped ones come
        // back as aborted, match no branch below and are just cleared.
        for (qsizetype s = 0; s < units.at(u).size(); ++s) {
            PGresult* answer = takeAnswer(deadline);
            if (!answer)
                return results;
            const ExecStatusType status = PQresultStatus(answer);
            if (status == PGRES_FATAL_ERROR && !failed) {
                const char* state = PQresultErrorField(answer, PG_DIAG_SQLSTATE);
                result.sqlState = state ? QByteArray(state) : QByteArray();
                result.error = QString::fromUtf8(PQresultErrorMessage(answer)).trimmed();
                // sqlState stays that of the failed execution; only the message is replaced by the
                // reason the prepare gave.
                const QByteArray& name = units.at(u).at(s).name;
                if (!name.isEmpty() && _prepareErrors.contains(name))
                    result.error = _prepareErrors.value(name);
                failed = true;
            } else if (s == 0 && status == PGRES_TUPLES_OK && form == Tables) {
                // If a later statement of the unit fails, these rows stay in the result, so a
                // caller must look at outcome first.
                result.table = JivPostgresResult(answer);
                answer = nullptr; // the table owns it now
            } else if (s == 0 && status == PGRES_TUPLES_OK) {
                for (int row = 0; row < PQntuples(answer); ++row) {
                    // NULL becomes a null array and an empty text a non-null empty one.
                    QList<QByteArray> fields;
                    for (int column = 0; column < PQnfields(answer); ++column)
                        fields.append(PQgetisnull(answer, row, column)
                                          ? QByteArray()
                                          : QByteArray(PQgetvalue(answer, row, column), PQgetlength(answer, row, column)));
                    result.rows.append(fields);
                }
            }
            PQclear(answer);
            if (failed && (PQstatus(_connection) == CONNECTION_BAD || sessionError(result.sqlState))) {
                // Not the statement's fault: the session died under it.
                _error = result.error;
                result = Result();
                close();
                return results;
            }
            if (!endAnswer(deadline))
                return results;
        }
        if (failed)
            result.outcome = Failed;
        // The unit commits at its sync point, so Done is set only after that has been read; until
        // then the outcome stays Unknown.
        if (!readSync(deadline))
            return results;
        if (!failed)
            result.outcome = Done;
    }
    // libpq leaves pipeline mode only when every result has been read, which holds here. The early
    // returns above need no such call because their session is closed.
    PQexitPipelineMode(_connection);
    return results;
}
