/*
 * LoopbackServer: the base of the fixtures that run a real server program (nginx,
 * cupsd) as a child process for a test, on a free loopback port, with everything it
 * writes in a temporary folder of its own.
 *
 * Concept: start() checks that the program is installed, makes the folder, lets the
 * subclass write its configuration for a free port (prepare()), runs the program and
 * waits until the port accepts connections, then lets the subclass set up what the
 * running server needs (setUp()). A port taken by someone else between the choice and
 * the bind ("Address already in use" in the output or the error log) is retried with
 * another port and a new folder; every other failure ends start() with errorString().
 *
 * Life cycle: start() returns true once the server is ready; stop(), or the subclass's
 * destructor, ends the process (SIGTERM, then SIGKILL) and removes the folder. A
 * subclass calls stop() in its destructor, so that its aboutToStop() runs.
 *
 * Thread safety: one thread (the test's) uses an object.
 */
#ifndef LOOPBACKSERVER_H
#define LOOPBACKSERVER_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class LoopbackServer
{
public:
    virtual ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Starts the server; false with errorString() when it cannot.
    bool start();
    void stop();
    bool isRunning() const;
    // The server process, for tests that stop it for a while (SIGSTOP) as an outage.
    qint64 processId() const;
    QString errorString() const { return _error; }
    quint16 port() const { return _port; }

protected:
    // name: the program as messages call it; startTimeout: how long it may take to listen.
    LoopbackServer(const QString& name, int startTimeoutMilliseconds);

    // Empty when everything the server needs is installed, else what is missing.
    virtual QString missingPrograms() const = 0;
    // Writes the configuration for port into folder(); false with setError().
    virtual bool prepare(quint16 port) = 0;
    virtual QString program() const = 0;
    virtual QStringList arguments() const = 0;
    // What the server logged so far (read for the reason of a failed start).
    virtual QString log() const = 0;
    // The server listens: what it needs beside (a printer queue); false with setError().
    virtual bool setUp() { return true; }
    virtual void aboutToStop() {}

    // The temporary folder while the server is started or running, else empty.
    QString folder() const;
    bool writeFile(const QString& name, const QByteArray& content);
    QString readFile(const QString& name) const;
    void setError(const QString& error) { _error = error; }

private:
    bool startOnce(quint16 port, bool* portTaken);

    const QString _name;
    const int _startTimeout;
    std::unique_ptr<QTemporaryDir> _folder;
    std::unique_ptr<QProcess> _process;
    quint16 _port = 0;
    QString _error;
};

#endif // LOOPBACKSERVER_H
