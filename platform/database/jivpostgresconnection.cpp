#include "platform/database/jivpostgresconnection.h"

#include "platform/database/jivdatabaseuri.h"

#include <QDeadlineTimer>
#include <libpq-fe.h>
#include <poll.h>
#include <vector>

namespace {

// The longest single wait: how soon a raised abort flag is seen.
constexpr int sliceMs = 100;

QString messageOf(const PGconn* connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

// Errors that say the session is gone rather than that the statement was wrong: a
// connection failure (class 08) or an operator intervention such as a shutdown (57P).
bool sessionError(const QByteArray& state)
{
    return state.startsWith("08") || state.startsWith("57P");
}

} // namespace

JivPostgresConnection::~JivPostgresConnection()
{
    close();
}

bool JivPostgresConnection::isOpen() const
{
    return _connection && PQstatus(_connection) == CONNECTION_OK;
}

void JivPostgresConnection::close()
{
    if (_connection) {
        PQfinish(_connection);
        _connection = nullptr;
    }
}

void JivPostgresConnection::fail(const QString& message)
{
    _error = message;
    close();
}

bool JivPostgresConnection::open(const JivDatabaseUri& uri, int timeoutMs, const QByteArray& applicationName)
{
    close();
    const QDeadlineTimer deadline(timeoutMs);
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
    keys.push_back(nullptr);
    values.push_back(nullptr);

    _connection = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!_connection) {
        _error = QStringLiteral("out of memory");
        return false;
    }
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    for (;;) {
        if (PQstatus(_connection) == CONNECTION_BAD || status == PGRES_POLLING_FAILED) {
            fail(messageOf(_connection));
            return false;
        }
        if (status == PGRES_POLLING_OK)
            break;
        if (!waitFor(status == PGRES_POLLING_READING ? Readable : Writable, deadline)) {
            close();
            return false;
        }
        status = PQconnectPoll(_connection);
    }
    if (PQsetnonblocking(_connection, 1) != 0) {
        fail(messageOf(_connection));
        return false;
    }
    _backendPid = PQbackendPID(_connection);
    _error.clear();
    return true;
}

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
        pollfd descriptor{};
        descriptor.fd = PQsocket(_connection);
        descriptor.events = short(((what & Readable) ? POLLIN : 0) | ((what & Writable) ? POLLOUT : 0));
        const int ready = ::poll(&descriptor, 1, left < 0 || left > sliceMs ? sliceMs : int(left));
        if (ready > 0)
            return true;
    }
}

bool JivPostgresConnection::flush(const QDeadlineTimer& deadline)
{
    for (;;) {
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
            if (_error.isEmpty())
                _error = messageOf(_connection);
            return false;
        }
    }
}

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

QList<JivPostgresConnection::Result> JivPostgresConnection::run(const QList<Unit>& units, int timeoutMs)
{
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
    for (const Unit& unit : units) {
        for (const Statement& statement : unit) {
            std::vector<const char*> values;
            values.reserve(statement.values.size());
            for (const QByteArray& value : statement.values)
                values.push_back(value.isNull() ? nullptr : value.constData());
            const QByteArray text = statement.values.isEmpty() ? statement.text : numberedParameters(statement.text);
            if (!PQsendQueryParams(_connection, text.constData(), int(values.size()), nullptr, values.data(), nullptr,
                                   nullptr, 0)) {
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

    for (qsizetype u = 0; u < units.size(); ++u) {
        Result& result = results[u];
        bool failed = false;
        for (qsizetype s = 0; s < units.at(u).size(); ++s) {
            if (!readResult(deadline)) {
                close();
                return results;
            }
            PGresult* answer = PQgetResult(_connection);
            if (!answer) {
                fail(messageOf(_connection));
                return results;
            }
            const ExecStatusType status = PQresultStatus(answer);
            if (status == PGRES_FATAL_ERROR && !failed) {
                const char* state = PQresultErrorField(answer, PG_DIAG_SQLSTATE);
                result.sqlState = state ? QByteArray(state) : QByteArray();
                result.error = QString::fromUtf8(PQresultErrorMessage(answer)).trimmed();
                failed = true;
            } else if (s == 0 && status == PGRES_TUPLES_OK) {
                for (int row = 0; row < PQntuples(answer); ++row) {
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
            // Each statement's answers end with a null result.
            if (!readResult(deadline)) {
                close();
                return results;
            }
            while (PGresult* rest = PQgetResult(_connection))
                PQclear(rest);
        }
        if (failed)
            result.outcome = Failed;
        if (!readResult(deadline)) {
            close();
            return results;
        }
        PGresult* sync = PQgetResult(_connection);
        const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        PQclear(sync);
        if (!synced) {
            fail(messageOf(_connection));
            return results;
        }
        if (!failed)
            result.outcome = Done;
    }
    PQexitPipelineMode(_connection);
    return results;
}
