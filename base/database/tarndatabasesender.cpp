#include "base/database/tarndatabasesender.h"

#include "base/database/tarndatabasebacklog.h"
#include "platform/core/jivlog.h"
#include "platform/database/jivdatabaseuri.h"
#include "platform/database/jivpostgresarray.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>

namespace {

// Work taken per round trip: enough to carry a backlog away quickly after an outage.
constexpr int piecesPerRound = 64;
constexpr int firstPauseMs = 200;
constexpr int longestPauseMs = 2000;
// How the writer's sessions are named on the server, so that a stranded one is found.
const QByteArray applicationName("qualon database writer");

QString tr(const char* text)
{
    return QCoreApplication::translate("TarnDatabaseWriter", text);
}

// A statement as it may appear in a log line: at most 100 characters.
QString shortened(const QByteArray& statement)
{
    const QString text = QString::fromUtf8(statement);
    return text.size() <= 100 ? text : text.left(97) + QLatin1String("...");
}

using Owners = QList<std::pair<qsizetype, qsizetype>>;

// The rows of consecutive defect batches of one product as one insert per table: the
// same rows, per table in the same order, for a fraction of the statements. Null when
// they cannot be joined.
JivPostgresConnection::Unit joinedBatches(const QList<TarnDatabaseWork>& work, const Owners& owners, qsizetype first,
                                          qsizetype end)
{
    using Statement = JivPostgresConnection::Statement;
    QList<QList<const Statement*>> byName;
    for (qsizetype i = first; i < end; ++i) {
        for (const Statement& statement : work.at(owners.at(i).first).parts.at(owners.at(i).second).unit) {
            if (statement.name.isEmpty() || !statement.binary || statement.values.isEmpty())
                return {};
            auto same = std::find_if(byName.begin(), byName.end(),
                                     [&](const QList<const Statement*>& list) { return list.first()->name == statement.name; });
            if (same == byName.end())
                byName.append({&statement});
            else
                same->append(&statement);
        }
    }
    JivPostgresConnection::Unit joined;
    for (const QList<const Statement*>& statements : std::as_const(byName)) {
        // The first value is the product's start time, the same in all; the others are
        // the columns.
        Statement statement{statements.first()->text, {statements.first()->values.first()}, true, statements.first()->name};
        for (qsizetype v = 1; v < statements.first()->values.size(); ++v) {
            QList<QByteArray> column;
            for (const Statement* part : statements)
                column.append(part->values.value(v));
            statement.values.append(JivPostgresArray::concatenated(column));
            if (statement.values.last().isNull())
                return {};
        }
        joined.append(statement);
    }
    return joined;
}

// The parts as one transaction.
JivPostgresConnection::Unit oneTransaction(const QList<TarnDatabaseWork>& work, const Owners& owners)
{
    JivPostgresConnection::Unit whole;
    for (qsizetype i = 0; i < owners.size();) {
        const TarnDatabaseWork& piece = work.at(owners.at(i).first);
        qsizetype end = i + 1;
        while (piece.kind == TarnDatabaseWork::DefectBatch && end < owners.size()
               && work.at(owners.at(end).first).kind == TarnDatabaseWork::DefectBatch
               && work.at(owners.at(end).first).key == piece.key)
            ++end;
        const JivPostgresConnection::Unit joined = end - i > 1 ? joinedBatches(work, owners, i, end)
                                                               : JivPostgresConnection::Unit();
        if (!joined.isEmpty()) {
            whole += joined;
        } else {
            for (qsizetype k = i; k < end; ++k)
                whole += work.at(owners.at(k).first).parts.at(owners.at(k).second).unit;
        }
        i = end;
    }
    return whole;
}

} // namespace

TarnDatabaseSender::TarnDatabaseSender(TarnDatabaseBacklog* backlog, std::function<QString()> uri, const char* logModule)
    : _backlog(backlog)
    , _logModule(logModule)
    , _uri(std::move(uri))
{
    _session.setAbortFlag(_backlog->abortFlag());
    _session.setProgressCounter(_backlog->progressCounter());
}

void TarnDatabaseSender::close()
{
    _session.close();
}

void TarnDatabaseSender::drain()
{
    int pause = firstPauseMs;
    while (!_backlog->abortFlag()->load()) {
        QList<TarnDatabaseWork> work = _backlog->take(piecesPerRound);
        if (work.isEmpty())
            return;
        QList<TarnDatabaseWork> left = connect() ? send(std::move(work)) : std::move(work);
        if (left.isEmpty()) {
            _backlog->finished();
            pause = firstPauseMs;
            continue;
        }
        if (_session.errorString().size() && !_openFailed && !_backlog->abortFlag()->load()) {
            // The session broke or overran under a round trip: one message for the outage.
            jivLog(_logModule, QtWarningMsg, "%s",
                   tr("Lost the database connection to %1: %2. What is not stored waits for the database.")
                       .arg(JivDatabaseUri::withoutPassword(_sessionUri), _session.errorString())
                       .toLocal8Bit()
                       .constData());
            _openFailed = true;
        }
        if (!_session.isOpen() && _session.backendPid() != 0 && !_strandedBackend)
            _strandedBackend = _session.backendPid();
        _backlog->giveBack(std::move(left));
        _backlog->pause(pause);
        pause = std::min(2 * pause, longestPauseMs);
    }
}

bool TarnDatabaseSender::connect()
{
    const QString uri = _uri();
    if (_session.isOpen() && uri == _sessionUri)
        return true;
    _session.close();
    const JivDatabaseUri parsed(uri);
    QString failure;
    if (!parsed.isValid() || !parsed.isPostgres())
        failure = tr("The database writer stores only in PostgreSQL (\"psql://\"), not in \"%1\".")
                      .arg(parsed.toDisplayString());
    else if (!_session.open(parsed, connectTimeoutMs.load(), applicationName))
        failure = tr("Cannot open database connection to %1/%2").arg(parsed.host(), parsed.databaseName())
                  + QLatin1String(": ") + _session.errorString();
    if (!failure.isEmpty()) {
        // While the database stays away every round tries again; one message says it all.
        if (!_openFailed && !_backlog->abortFlag()->load())
            jivLog(_logModule, QtWarningMsg, "%s", failure.toLocal8Bit().constData());
        _openFailed = true;
        return false;
    }
    _sessionUri = uri;
    if (_openFailed) {
        _openFailed = false;
        jivLog(_logModule, QtInfoMsg, "%s", tr("Connected to %1 again.").arg(parsed.toDisplayString()).toLocal8Bit().constData());
    }
    return true;
}

bool TarnDatabaseSender::endStrandedSession()
{
    if (!_strandedBackend)
        return true;
    // Only a process of this user and of a writer, started before this session: after a
    // server restart the number may belong to another process or to none.
    const QByteArray pid = QByteArray::number(_strandedBackend);
    const QByteArray mine = "pid = " + pid + " AND usename = current_user AND application_name = '" + applicationName
                            + "' AND backend_start < (SELECT backend_start FROM pg_stat_activity WHERE pid = pg_backend_pid())";
    const TarnDatabaseWork::Statement end{"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE " + mine, {}};
    const TarnDatabaseWork::Statement alive{"SELECT 1 FROM pg_stat_activity WHERE " + mine, {}};
    if (_session.run({{end}}, statementTimeoutMs.load()).value(0).outcome == JivPostgresConnection::Unknown)
        return false;
    const QDeadlineTimer deadline(statementTimeoutMs.load());
    for (;;) {
        const JivPostgresConnection::Result result = _session.run({{alive}}, statementTimeoutMs.load()).value(0);
        if (result.outcome == JivPostgresConnection::Unknown)
            return false;
        if (result.rows.isEmpty() || deadline.hasExpired())
            break;
        _backlog->pause(50);
    }
    _strandedBackend = 0;
    return true;
}

bool TarnDatabaseSender::checkUncertain(QList<TarnDatabaseWork>& work)
{
    QList<JivPostgresConnection::Unit> checks;
    QList<std::pair<qsizetype, qsizetype>> owners;
    for (qsizetype w = 0; w < work.size(); ++w) {
        if (!work.at(w).uncertain)
            continue;
        for (qsizetype p = 0; p < work.at(w).parts.size(); ++p) {
            const TarnDatabaseWork::Part& part = work.at(w).parts.at(p);
            if (!part.done && !part.check.text.isEmpty()) {
                checks.append({part.check});
                owners.append({w, p});
            }
        }
    }
    if (checks.isEmpty())
        return true;
    const QList<JivPostgresConnection::Result> results = _session.run(checks, statementTimeoutMs.load());
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (results.at(i).outcome == JivPostgresConnection::Unknown)
            return false;
        // The server kept the part before the outage: sending it again would double it.
        if (results.at(i).outcome == JivPostgresConnection::Done && !results.at(i).rows.isEmpty())
            work[owners.at(i).first].parts[owners.at(i).second].done = true;
    }
    for (TarnDatabaseWork& piece : work)
        piece.uncertain = false;
    return true;
}

bool TarnDatabaseSender::readDescriptionIds(QList<TarnDatabaseWork>& work)
{
    QList<JivPostgresConnection::Unit> selects;
    QList<qsizetype> owners;
    for (qsizetype w = 0; w < work.size(); ++w) {
        if (!work.at(w).selectIds.text.isEmpty()) {
            selects.append({work.at(w).selectIds});
            owners.append(w);
        }
    }
    if (selects.isEmpty())
        return true;
    const QList<JivPostgresConnection::Result> results = _session.run(selects, statementTimeoutMs.load());
    for (qsizetype i = 0; i < results.size(); ++i) {
        const JivPostgresConnection::Result& result = results.at(i);
        if (result.outcome == JivPostgresConnection::Unknown)
            return false;
        TarnDatabaseWork& piece = work[owners.at(i)];
        if (result.outcome == JivPostgresConnection::Failed) {
            // Without the known ids no entry can be sent the right way: the update ends.
            reportFailure(piece.selectIds.text, result.error);
            piece.descriptions.clear();
        }
        QList<int> known;
        for (const QList<QByteArray>& row : result.rows)
            known.append(row.value(0).toInt());
        // Each entry becomes a part of its own: one that fails leaves the others alone.
        for (const TarnDatabaseWork::Description& description : std::as_const(piece.descriptions)) {
            TarnDatabaseWork::Part part;
            if (known.contains(description.id)) {
                part.unit.append(description.update);
            } else {
                part.unit.append(description.insert);
                part.check = description.exists;
            }
            piece.parts.append(part);
        }
        piece.descriptions.clear();
        piece.selectIds = TarnDatabaseWork::Statement();
    }
    return true;
}

QList<TarnDatabaseWork> TarnDatabaseSender::send(QList<TarnDatabaseWork> work)
{
    if (!endStrandedSession() || !checkUncertain(work) || !readDescriptionIds(work)) {
        for (TarnDatabaseWork& piece : work)
            piece.uncertain = true;
        return work;
    }
    QList<JivPostgresConnection::Unit> units;
    Owners owners;
    for (qsizetype w = 0; w < work.size(); ++w) {
        for (qsizetype p = 0; p < work.at(w).parts.size(); ++p) {
            if (!work.at(w).parts.at(p).done) {
                units.append(work.at(w).parts.at(p).unit);
                owners.append({w, p});
            }
        }
    }
    if (units.size() > 1) {
        // All in one transaction first: the server answers a round with one message
        // instead of one per part, and the batches of a product go as one insert per
        // table. Only when a statement fails does the round go again part by part
        // (nothing of it was kept), so that one bad part spoils no other.
        const JivPostgresConnection::Result result =
            _session.run({oneTransaction(work, owners)}, statementTimeoutMs.load()).value(0);
        if (result.outcome == JivPostgresConnection::Done) {
            for (const auto& [w, p] : std::as_const(owners))
                work[w].parts[p].done = true;
            _lastFailure.clear();
            units.clear();
        } else if (result.outcome == JivPostgresConnection::Unknown) {
            units.clear();
        }
    }
    const QList<JivPostgresConnection::Result> results =
        units.isEmpty() ? QList<JivPostgresConnection::Result>() : _session.run(units, statementTimeoutMs.load());
    for (qsizetype i = 0; i < results.size(); ++i) {
        const JivPostgresConnection::Result& result = results.at(i);
        if (result.outcome == JivPostgresConnection::Unknown)
            break;
        TarnDatabaseWork& piece = work[owners.at(i).first];
        piece.parts[owners.at(i).second].done = true;
        if (result.outcome == JivPostgresConnection::Failed)
            failed(piece, int(owners.at(i).second), result);
        else
            _lastFailure.clear();
    }
    QList<TarnDatabaseWork> left;
    for (TarnDatabaseWork& piece : work) {
        const bool pending = std::any_of(piece.parts.cbegin(), piece.parts.cend(),
                                         [](const TarnDatabaseWork::Part& part) { return !part.done; });
        if (pending) {
            piece.uncertain = true;
            left.append(std::move(piece));
        }
    }
    return left;
}

void TarnDatabaseSender::failed(TarnDatabaseWork& work, int part, const JivPostgresConnection::Result& result)
{
    reportFailure(work.parts.at(part).unit.value(0).text, result.error);
    switch (work.kind) {
    case TarnDatabaseWork::ProductStart:
        // The product has no row: what was queued for it would belong to none.
        _backlog->dropProduct(work.key);
        break;
    case TarnDatabaseWork::DefectBatch:
        _backlog->countLost(work.defects, 0);
        break;
    case TarnDatabaseWork::ProductClose:
        if (part == 0)
            _backlog->countLost(0, 1);
        break;
    default:
        break;
    }
}

void TarnDatabaseSender::reportFailure(const QByteArray& statement, const QString& error)
{
    if (error == _lastFailure)
        return;
    _lastFailure = error;
    jivLog(_logModule, QtWarningMsg, "%s",
           tr("Failed SQL query: %1\n\tError message: %2.").arg(shortened(statement), error).toLocal8Bit().constData());
}
