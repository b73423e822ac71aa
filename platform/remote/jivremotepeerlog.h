/*
 * JivRemotePeerLog: what a server logs about one client, in a form the client cannot abuse.
 *
 * Every text is escaped before it is logged: names and paths come from the peer, and a
 * line break or terminal control in one would otherwise forge log lines of its own
 * (escape() turns each non-printable character into \n, \r, \t or \xNN / \uNNNN).
 * Refused requests that nobody is told of (no reply wanted) are logged once: the first in
 * full, the rest only counted, and finish() states the count when the connection ends, so
 * a peer repeating a bad request cannot flood the log.
 *
 * Life cycle: one per connection, made when it is accepted, finished when it closes.
 * Thread safety: none; the connection's I/O thread only.
 */
#ifndef JIVREMOTEPEERLOG_H
#define JIVREMOTEPEERLOG_H

#include "platform/remote/jivremoteglobal.h"

#include <QString>

class JIVREMOTE_EXPORT JivRemotePeerLog
{
public:
    explicit JivRemotePeerLog(const QString& peer);

    static QString escape(const QString& text);

    QString peer() const { return _peer; }
    void info(const QString& text) const;
    void warning(const QString& text) const;
    // A refused request: logged the first time, counted afterwards.
    void refused(const QString& text);
    int refusedCount() const { return _refused; }
    // Logs how many requests were refused in all, when more than the first.
    void finish();

private:
    QString _peer;
    int _refused = 0;
};

#endif // JIVREMOTEPEERLOG_H
