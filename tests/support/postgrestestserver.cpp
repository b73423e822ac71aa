/*
 * Builds a throwaway database cluster and drives it by running external programs, each under a
 * time limit. Server commands go through runServerCommand(), which changes user under root;
 * clients go through runClient(), which runs as the test and points them at the server by
 * environment variables. State carries over between calls: _initialized guards the single
 * successful initdb run, a nonzero _port is reused by later starts, and _running decides whether
 * start() and stop() have work to do. Signals bypass pg_ctl and go to process ids read from
 * postmaster.pid and /proc. A failed command leaves its reason in _error.
 */
#include "tests/support/postgrestestserver.h"
#include "tests/support/childprocess.h"
#include "tests/support/loopbackport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two minutes, longer than the 60 seconds pg_ctl is told to wait, so that pg_ctl gives up first
// and its own message reaches _error.
constexpr int commandTimeoutMs = 120000;

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// The server programs run as "postgres" when the test is root.
QStringList asServerUser(const QStringList& command)
{
    if (!runningAsRoot())
        return command;
    // The "--" ends runuser's own options, so that {pg_ctl, -D, x} becomes {runuser, -u, postgres,
    // --, pg_ctl, -D, x} and -D still belongs to pg_ctl.
    return QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")}
           + command;
}

bool handToPostgres(const QString& path)
{
    // The entry lives in static storage of the C library, so it is neither freed nor kept.
    const passwd* user = ::getpwnam("postgres");
    if (!user)
        return false;
    return ::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}

} // namespace

PostgresTestServer::PostgresTestServer() = default;

PostgresTestServer::~PostgresTestServer()
{
    // A fast shutdown comes first; if it fails, an immediate one skips the final checkpoint, which
    // does not matter for data about to be deleted. This must happen before the members are
    // destroyed, because _folder takes the data directory with it.
    if (_running && !stop())
        runServerCommand({binDirectory() + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dataDirectory(),
                          QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                         commandTimeoutMs);
}

QString PostgresTestServer::binDirectory()
{
    return QStringLiteral("/usr/lib/postgresql/15/bin");
}

bool PostgresTestServer::isAvailable()
{
    // psql is looked up in PATH because runSql() starts it by its bare name; the server programs
    // come from the fixed folder.
    return QFileInfo(binDirectory() + QStringLiteral("/initdb")).isExecutable()
           && QFileInfo(binDirectory() + QStringLiteral("/pg_ctl")).isExecutable()
           && !QStandardPaths::findExecutable(QStringLiteral("psql")).isEmpty();
}

QString PostgresTestServer::socketDirectory() const
{
    // Empty until initialize() has made the folder. The data and log paths are built on it, so
    // they mean something only after that.
    return _folder ? _folder->path() : QString();
}

QString PostgresTestServer::dataDirectory() const
{
    return socketDirectory() + QStringLiteral("/data");
}

QString PostgresTestServer::logFile() const
{
    return socketDirectory() + QStringLiteral("/server.log");
}

QString PostgresTestServer::uri(const QString& database) const
{
    return QStringLiteral("psql://%1@%2:%3/%4").arg(userName(), host()).arg(_port).arg(database);
}

// Runs one server program to its end. Messages are built from command, not from full, so they
// leave out the runuser prefix.
bool PostgresTestServer::runServerCommand(const QStringList& command, int timeoutMs)
{
    const QStringList full = asServerUser(command);
    QProcess process;
    // Merged, so that the readAll() below also picks up what the program wrote to its error
    // stream.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The server itself must not inherit the test's output: pg_ctl sends it to the log.
    process.setStandardInputFile(QProcess::nullDevice());
    // Otherwise the child would inherit the test's working directory, which the user postgres may
    // not be allowed to enter.
    process.setWorkingDirectory(socketDirectory());
    bool timedOut = false;
    if (ChildProcess::run(process, full.first(), full.mid(1), timeoutMs, &timedOut))
        return true;
    _error = timedOut ? QStringLiteral("%1 did not finish").arg(command.first())
                      : QStringLiteral("%1 failed: %2").arg(command.join(QLatin1Char(' ')),
                                                            QString::fromLocal8Bit(process.readAll()));
    return false;
}

bool PostgresTestServer::initialize()
{
    // The assignment destroys an earlier QTemporaryDir, so a start() repeated after a failed
    // initdb gets a fresh folder; initdb refuses a data directory that already has files in it.
    _folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qualon-pg-XXXXXX"));
    if (!_folder->isValid()) {
        _error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    // Must come before initdb, which then runs as postgres and creates the data directory in here.
    if (runningAsRoot() && !handToPostgres(_folder->path())) {
        _error = QStringLiteral("cannot hand the folder to the user postgres");
        return false;
    }
    // Others may enter the folder (the socket lives there); the cluster itself is 0700.
    ::chmod(QFile::encodeName(_folder->path()).constData(), 0755);
    if (!runServerCommand({binDirectory() + QStringLiteral("/initdb"), QStringLiteral("-D"), dataDirectory(),
                           QStringLiteral("-U"), userName(), QStringLiteral("-A"), QStringLiteral("trust"),
                           QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
                           QStringLiteral("--no-sync")},
                          commandTimeoutMs))
        return false;
    _initialized = true;
    return true;
}

// Makes one attempt on the current _port. After a failure *portTaken tells start() whether another
// port is worth trying.
bool PostgresTestServer::startOnce(bool* portTaken)
{
    *portTaken = false;
    // All of this is one -o argument, which pg_ctl passes on to postgres; with port 40001 it
    // begins "-p 40001 -k <folder>". Only the address that host() returns is listened on.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c timezone=%3 -c fsync=off "
                                           "-c synchronous_commit=off -c full_page_writes=off -c max_connections=60")
                                .arg(_port)
                                .arg(socketDirectory(), timeZone());
    if (runServerCommand({binDirectory() + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dataDirectory(),
                          QStringLiteral("-l"), logFile(), QStringLiteral("-w"), QStringLiteral("-t"),
                          QStringLiteral("60"), QStringLiteral("-o"), options, QStringLiteral("start")},
                         commandTimeoutMs)) {
        _running = true;
        return true;
    }
    *portTaken = serverLog().contains(QLatin1String("could not bind"));
    return false;
}

bool PostgresTestServer::start()
{
    if (_running)
        return true;
    if (!_initialized && !initialize())
        return false;
    // A server started again keeps its port, so that clients find it where it was.
    bool portTaken = false;
    // A start after stop() or kill() takes this way. A port taken by then is a failure, since
    // clients would not find the server on another one.
    if (_port != 0)
        return startOnce(&portTaken);
    // Another process can take the port between freePort() and the server's own bind, so up to
    // five ports are tried. Any other failure would only repeat itself and ends the loop.
    for (int attempt = 0; attempt < 5; ++attempt) {
        _port = LoopbackPort::freePort();
        if (_port == 0) {
            _error = QStringLiteral("no free loopback port");
            return false;
        }
        if (startOnce(&portTaken))
            return true;
        if (!portTaken)
            return false;
    }
    return false;
}

bool PostgresTestServer::stop()
{
    if (!_running)
        return true;
    // "fast" disconnects clients and rolls back their open transactions instead of waiting for
    // them. After a failure _running stays true, so the destructor tries again.
    if (!runServerCommand({binDirectory() + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dataDirectory(),
                           QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("-t"),
                           QStringLiteral("60"), QStringLiteral("stop")},
                          commandTimeoutMs))
        return false;
    _running = false;
    return true;
}

namespace {

// A process that still runs (a zombie has ended; only its entry waits for its parent).
bool processExists(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself contain ')', hence the last one. In
    // "812 (postgres) S 1" it is at index 13, and the state letter S is two bytes on, at 15.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

} // namespace

QList<qint64> PostgresTestServer::serverProcesses() const
{
    // PostgreSQL writes the id of its main process on the first line of this file and removes the
    // file at a clean shutdown.
    QFile lock(dataDirectory() + QStringLiteral("/postmaster.pid"));
    if (!lock.open(QIODevice::ReadOnly))
        return {};
    const qint64 main = lock.readLine().trimmed().toLongLong();
    if (main <= 0)
        return {};
    QList<qint64> processes{main};
    // Backends and background workers are forked directly by the main process, so comparing parent
    // ids one level deep finds them.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        // A process can end between the listing and this open; it is then left out.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("PPid:") && line.mid(5).trimmed().toLongLong() == main)
                processes.append(pid);
    }
    return processes;
}

bool PostgresTestServer::signalServer(int signal)
{
    const QList<qint64> processes = serverProcesses();
    if (processes.isEmpty()) {
        _error = QStringLiteral("no server process found");
        return false;
    }
    // The main process comes first, so that it stops forking children while the rest are
    // signalled. The :: reaches the system call, as the class has a kill() of its own.
    for (qint64 pid : processes)
        ::kill(pid_t(pid), signal);
    return true;
}

bool PostgresTestServer::kill()
{
    // Listed before the signal: once the main process is dead, its children get another parent and
    // can no longer be found through it.
    const QList<qint64> processes = serverProcesses();
    if (!signalServer(SIGKILL))
        return false;
    _running = false;
    // Gone only when the last of them is: a new server refuses to start beside them.
    for (int wait = 0; wait < 200; ++wait) {
        // 200 checks, 50 ms apart, give the processes about ten seconds to disappear.
        if (std::none_of(processes.cbegin(), processes.cend(), processExists))
            return true;
        QThread::msleep(50);
    }
    _error = QStringLiteral("server processes still there after SIGKILL");
    return false;
}

bool PostgresTestServer::pause()
{
    return signalServer(SIGSTOP);
}

bool PostgresTestServer::resume()
{
    return signalServer(SIGCONT);
}

bool PostgresTestServer::restart(int downMilliseconds)
{
    if (!stop())
        return false;
    if (downMilliseconds > 0)
        QThread::msleep(ulong(downMilliseconds));
    // Not looked at afterwards: a restart must keep its port, so there is no second try on
    // another.
    bool portTaken = false;
    return startOnce(&portTaken);
}

bool PostgresTestServer::runClient(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGHOST"), host());
    environment.insert(QStringLiteral("PGPORT"), QString::number(_port));
    environment.insert(QStringLiteral("PGUSER"), userName());
    // The kernel accepts a connection to a paused server though nothing answers it; this lets psql
    // give up after ten seconds, well before commandTimeoutMs.
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    bool timedOut = false;
    const bool succeeded = ChildProcess::run(process, program, arguments, commandTimeoutMs, &timedOut);
    if (timedOut) {
        _error = QStringLiteral("%1 did not finish").arg(program);
        return false;
    }
    // *output is filled even when the program fails, but not after a timeout, which has returned
    // above.
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    if (output)
        *output = out;
    if (!succeeded) {
        _error = QStringLiteral("%1 failed: %2%3").arg(program, out, QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

bool PostgresTestServer::runSql(const QString& database, const QString& sql, QString* output)
{
    // -X ignores the user's psqlrc, which could change the output. ON_ERROR_STOP asks psql for a
    // non-zero exit status on an SQL error, which runClient() turns into false.
    return runClient(QStringLiteral("psql"),
                     {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                      QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), database,
                      QStringLiteral("-c"), sql},
                     output);
}

bool PostgresTestServer::createDatabase(const QString& name)
{
    // Inside a quoted identifier a double quote is written twice, so a"b becomes "a""b". The
    // quotes also keep upper case, which PostgreSQL would otherwise fold to lower.
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return runSql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(quoted));
}

QString PostgresTestServer::serverLog() const
{
    QFile file(logFile());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}
