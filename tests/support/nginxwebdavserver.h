/*
 * NginxWebDavServer: a real WebDAV server for tests, Debian's nginx run as a child process.
 *
 * Concept: start() writes a configuration of its own into a temporary folder and runs
 * nginx on a free loopback port with a temporary document root, the DAV methods PUT,
 * DELETE and MKCOL and create_full_put_path off, so that a PUT into a folder that does not
 * exist fails and a client must create folders with MKCOL (one level at a time: MKCOL
 * below a missing folder answers 409, MKCOL of an existing folder 405). The error log goes
 * to a file in the temporary folder (errorLog()); nothing is written outside it.
 *
 * nginx runs as a single process (no master, no workers), so it keeps the identity of the
 * test: it works the same as root and as a normal user, and the files it writes belong to
 * the test's user.
 *
 * Life cycle: start() returns true once the port accepts connections; a port taken by
 * someone else between the choice and the bind is retried with another port. stop(), or
 * the destructor, ends the process and removes the temporary folder.
 *
 * Thread safety: one thread (the test's) uses an object.
 */
#ifndef NGINXWEBDAVSERVER_H
#define NGINXWEBDAVSERVER_H

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class NginxWebDavServer
{
public:
    NginxWebDavServer();
    ~NginxWebDavServer();
    NginxWebDavServer(const NginxWebDavServer&) = delete;
    NginxWebDavServer& operator=(const NginxWebDavServer&) = delete;

    // The nginx program when it is installed with the DAV module; empty otherwise.
    static QString executable();

    // Starts the server; false with errorString() when it cannot.
    bool start();
    void stop();
    bool isRunning() const;
    // The nginx process, for tests that stop it for a while (SIGSTOP) as an outage.
    qint64 processId() const;
    QString errorString() const { return _error; }

    quint16 port() const { return _port; }
    // The folder served as "/"; files the server wrote are read and prepared here.
    QString rootPath() const;
    // "http://127.0.0.1:<port>/" followed by path (without a leading "/").
    QString url(const QString& path = QString()) const;
    // What nginx wrote to its error log so far.
    QString errorLog() const;

private:
    bool startOnce(quint16 port, bool* portTaken);
    QString configuration(quint16 port) const;

    std::unique_ptr<QTemporaryDir> _folder;
    std::unique_ptr<QProcess> _process;
    quint16 _port = 0;
    QString _error;
};

#endif // NGINXWEBDAVSERVER_H
