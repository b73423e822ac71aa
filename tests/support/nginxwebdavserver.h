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
 * Life cycle: that of LoopbackServer (start(), stop(), the port retried when taken).
 *
 * Thread safety: one thread (the test's) uses an object.
 */
#ifndef NGINXWEBDAVSERVER_H
#define NGINXWEBDAVSERVER_H

#include "tests/support/loopbackserver.h"

class NginxWebDavServer : public LoopbackServer
{
public:
    NginxWebDavServer();
    ~NginxWebDavServer() override;

    // The nginx program when it is installed with the DAV module; empty otherwise.
    static QString executable();

    // The folder served as "/"; files the server wrote are read and prepared here.
    QString rootPath() const;
    // "http://127.0.0.1:<port>/" followed by path (without a leading "/").
    QString url(const QString& path = QString()) const;
    // What nginx wrote to its error log so far.
    QString errorLog() const;

protected:
    QString missingPrograms() const override;
    bool prepare(quint16 port) override;
    QString program() const override;
    QStringList arguments() const override;
    QString log() const override;

private:
    QString configuration(quint16 port) const;
};

#endif // NGINXWEBDAVSERVER_H
