/*
 * CupsTestServer: a real print server for tests, Debian's cupsd run as a child process
 * with one PDF printer queue.
 *
 * Concept: start() writes cupsd.conf and cups-files.conf of its own into a temporary
 * folder (spool, cache, state, logs and the PPD all below it, nothing written outside),
 * runs cupsd in the foreground on a free loopback port without authentication, and adds
 * the queue queueName() as the server's default printer. The queue's device is a file in
 * the temporary folder and its one filter passes documents through unchanged, so what a
 * client prints (Qt prints PDF) lands in printedFile() as the client sent it, ready for
 * pdftotext and pdftoppm. Each job replaces the file; completedJobCount() tells how many
 * jobs went through.
 *
 * useInThisProcess() points the process's print system at the server (CUPS_SERVER, and
 * LPDEST naming the queue, so that a user's own default printer does not win); stop()
 * gives the process back the values it had. setAcceptingJobs() and setEnabled() turn the
 * queue into a failing printer: one that refuses jobs, or one that is stopped.
 *
 * cupsd needs root (it hands filters to the "lp" user); start() fails with errorString()
 * saying why when it cannot run one, and tests skip with that text.
 *
 * Life cycle: that of LoopbackServer: start() returns true once the port accepts
 * connections and the queue is set up; stop(), or the destructor, ends the process and
 * removes the folder.
 *
 * Thread safety: one thread (the test's) uses an object.
 */
#ifndef CUPSTESTSERVER_H
#define CUPSTESTSERVER_H

#include "tests/support/loopbackserver.h"

#include <optional>

class CupsTestServer : public LoopbackServer
{
public:
    CupsTestServer();
    ~CupsTestServer() override;

    // "127.0.0.1:<port>", the value of CUPS_SERVER for the server.
    QString serverName() const;
    QString queueName() const { return QStringLiteral("qualon-pdf"); }

    void useInThisProcess();

    // cupsaccept / cupsreject and cupsenable / cupsdisable on the queue; false with
    // errorString() when the server refused.
    bool setAcceptingJobs(bool accepting);
    bool setEnabled(bool enabled);

    // Waits until no job of the queue is waiting or printing; false on time-out.
    bool waitUntilIdle(int timeoutMilliseconds = 30000);
    int completedJobCount();
    // The document of the last job that the queue printed (the device file).
    QString printedFile() const;
    // What cupsd wrote to its error log so far.
    QString errorLog() const;

protected:
    QString missingPrograms() const override;
    bool prepare(quint16 port) override;
    QString program() const override;
    QStringList arguments() const override;
    QString log() const override;
    // Adds the queue and makes it the default printer.
    bool setUp() override;
    void aboutToStop() override;

private:
    // Runs a CUPS client program against the server; its standard output, or nothing
    // (with errorString()) when it failed.
    std::optional<QString> administer(const QString& program, const QStringList& arguments);
    void restoreEnvironment();

    bool _environmentSet = false;
    std::optional<QByteArray> _savedServer;
    std::optional<QByteArray> _savedDestination;
};

#endif // CUPSTESTSERVER_H
