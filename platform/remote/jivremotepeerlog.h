/*
 * JivRemotePeerLog: what a server logs about one client, in a form the client cannot abuse.
 *
 * Every text is escaped before it is logged: names and paths come from the peer, and a
 * line break or terminal control in one would otherwise forge log lines of its own
 * (escape() turns each non-printable character into \n, \r, \t or \xNN / \uNNNN).
 * Refused requests that nobody is told of (no reply wanted) are logged once: the first in
 * full, the rest only counted, and finish() states the count when the connection ends, so
 * a peer repeating a bad request cannot flood the log. Property writes, which are logged
 * for the record, are logged the first time per property, then at most once per 10 s
 * per property with the number of writes the line stands for (JivLogThrottle), so a peer
 * writing in a loop names each property it writes without a line per write; finish()
 * states the writes not yet told. closing() says why the server closes the connection,
 * refusedWrite() why a setter refused a write.
 *
 * Across connections: a peer that opens connection after connection would get each of
 * these lines once per connection. So every line also passes the server's throttle of
 * its message (the server's JivLogThrottle::Shared, one for all its connections): at most
 * one line per message and 10 s for the whole server, whose note says how many lines (for
 * writes: how many writes) it stands for.
 *
 * Life cycle: one per connection, made when it is accepted, finished when it closes; the
 * server's throttles outlive it.
 * Thread safety: none; the connection's I/O thread only, but refusedWrite(), which only
 * uses the server's throttles (locked).
 */
#ifndef JIVREMOTEPEERLOG_H
#define JIVREMOTEPEERLOG_H

#include "platform/remote/jivremoteglobal.h"

#include "platform/core/jivlogthrottle.h"

#include <QByteArray>
#include <QHash>
#include <QString>

class JIVREMOTE_EXPORT JivRemotePeerLog
{
public:
    // serverLines: the server's throttles, shared by all its connections.
    JivRemotePeerLog(const QString& peer, JivLogThrottle::Shared* serverLines);

    static QString escape(const QString& text);

    QString peer() const { return _peer; }
    // A refused request: logged the first time, counted afterwards.
    void refused(const QString& text);
    int refusedCount() const { return _refused; }
    // A write of a declared property (the names are the object's own, so few).
    void wrote(const QByteArray& property);
    // Why the server closes the connection.
    void closing(const QString& why);
    // A write of property that its setter refused, with the setter's reason (which the
    // peer is told); from the served object's thread, so with the server's throttles only.
    static void refusedWrite(JivLogThrottle::Shared* serverLines, const QString& peer, const QByteArray& property,
                             const QString& reason);
    // Logs how many requests were refused in all, when more than the first, and the
    // writes not yet told.
    void finish();

private:
    // Logs text at level once the server's throttle of key lets it, with its note.
    void log(QtMsgType level, const QByteArray& key, const QString& text) const;
    void logWrites(const QByteArray& property, qint64 writes) const;

    QString _peer;
    JivLogThrottle::Shared* _serverLines;
    int _refused = 0;
    QHash<QByteArray, JivLogThrottle> _writes;
};

#endif // JIVREMOTEPEERLOG_H
