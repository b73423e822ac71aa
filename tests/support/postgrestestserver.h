/*
 * PostgresTestServer: a PostgreSQL 15 server of a test's own, run as child processes
 * from Debian's binaries (initdb and pg_ctl in /usr/lib/postgresql/15/bin).
 *
 * Concept: start() makes a database cluster in a temporary folder (trust authentication,
 * superuser "postgres", no locale, UTF-8) and runs the server on a free loopback port with
 * its unix socket in that folder, so that nothing outside the folder is touched and two
 * tests never meet. The server's time zone is "America/New_York" on purpose: code that
 * lets a session's zone shift its time stamps shows up as wrong rows. Durability is off
 * (fsync, synchronous commit): a test cluster is thrown away.
 *
 * When the test runs as root, the server runs as the operating-system user "postgres"
 * (PostgreSQL refuses root): the folder is handed to that user and every server command
 * goes through `runuser -u postgres --`. The client programs (psql) run as the test.
 *
 * Life cycle: start() returns once the server accepts connections; stop() ends it (fast
 * shutdown); a later start() uses the same port again, so clients find the server where
 * it was; restart() stops it, waits and starts it again (the test of a server restart
 * while a client writes); the destructor stops it and removes the folder. Faults:
 * kill() ends the server and all its processes with SIGKILL, as a crash would (start()
 * brings it back with crash recovery); pause() stops them with SIGSTOP, so that sockets
 * stay open and nothing answers, and resume() lets them go on.
 *
 * Thread safety: one thread (the test's) uses an object.
 */
#ifndef POSTGRESTESTSERVER_H
#define POSTGRESTESTSERVER_H

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class PostgresTestServer
{
public:
    PostgresTestServer();
    ~PostgresTestServer();
    PostgresTestServer(const PostgresTestServer&) = delete;
    PostgresTestServer& operator=(const PostgresTestServer&) = delete;

    // The folder of initdb, pg_ctl and postgres.
    static QString binDirectory();
    // Whether the server binaries and psql are installed.
    static bool isAvailable();
    // The server's time zone setting.
    static QString timeZone() { return QStringLiteral("America/New_York"); }

    // Makes the cluster (first call) and starts the server; false with errorString().
    bool start();
    bool stop();
    // Stops the server, waits downMilliseconds and starts it on the same port.
    bool restart(int downMilliseconds = 0);
    bool isRunning() const { return _running; }
    bool kill();
    bool pause();
    bool resume();
    QString errorString() const { return _error; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return _port; }
    QString userName() const { return QStringLiteral("postgres"); }
    QString socketDirectory() const;
    // "psql://postgres@127.0.0.1:<port>/<database>": the system's database URI form.
    QString uri(const QString& database) const;

    // Creates an empty database; false with errorString().
    bool createDatabase(const QString& name);
    // Runs SQL with psql in a database; the unaligned, tuples-only output goes to *output.
    bool runSql(const QString& database, const QString& sql, QString* output = nullptr);
    // Runs a program (psql, a script) with the environment variables that reach this
    // server (PGHOST, PGPORT, PGUSER); false with errorString() unless it exits with 0.
    bool runClient(const QString& program, const QStringList& arguments, QString* output = nullptr);
    // What the server logged so far.
    QString serverLog() const;

private:
    bool initialize();
    bool startOnce(bool* portTaken);
    bool runServerCommand(const QStringList& command, int timeoutMs);
    QString dataDirectory() const;
    // The server's main process and its children, main process first; empty when none.
    QList<qint64> serverProcesses() const;
    bool signalServer(int signal);
    QString logFile() const;

    std::unique_ptr<QTemporaryDir> _folder;
    quint16 _port = 0;
    bool _initialized = false;
    bool _running = false;
    QString _error;
};

#endif // POSTGRESTESTSERVER_H
