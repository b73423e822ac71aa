/*
 * EngineServerProcess: an engine server as a child process on a free loopback port, for
 * client tests over loopback: by default the project's engine server
 * (<build>/bin/qualonserver) with a real engine, or another program that serves an
 * engine and says so as the engine server does ("Serving the engine at
 * tcp://127.0.0.1:<port>/tarn/"; the test server of the application's tests).
 *
 * start(engine, arguments) runs "qualonserver --quiet --listen 127.0.0.1:0 <arguments>
 * <engine>"; start(arguments) runs the program with just these. Both wait until it prints
 * where it serves the engine; address() is then the client's engine address
 * ("tcp://127.0.0.1:<port>"). waitForFinished() waits for a run that ends by itself
 * (--frames, --length) or was told to end, and keeps what it printed (its summary).
 * terminate() tells it to end as an operator's Ctrl+C or a service manager does: it stops
 * the engine, stores what it found and prints its summary. kill() ends it the hard way,
 * as a crash or a pulled cable would; the destructor does the same.
 *
 * Thread: the test's thread only.
 */
#ifndef ENGINESERVERPROCESS_H
#define ENGINESERVERPROCESS_H

#include <QProcess>
#include <QString>
#include <QStringList>

class EngineServerProcess
{
public:
    // program: the server's path; empty for qualonserver.
    explicit EngineServerProcess(const QString& program = QString());
    ~EngineServerProcess();
    EngineServerProcess(const EngineServerProcess&) = delete;
    EngineServerProcess& operator=(const EngineServerProcess&) = delete;

    // Both arguments always: a braced list of one name is the other overload's.
    bool start(const QString& engine, const QStringList& arguments);
    bool start(const QStringList& arguments);
    QString address() const { return _address; }
    // What the server wrote, for a failure message.
    QString output() const { return QString::fromLocal8Bit(_output); }
    // True when the server ended by itself within msecs; then its exit code.
    bool waitForFinished(int msecs);
    int exitCode() const { return _process.exitCode(); }
    void terminate();
    void kill();

private:
    const QString _program;
    QProcess _process;
    QByteArray _output;
    QString _address;
};

#endif // ENGINESERVERPROCESS_H
