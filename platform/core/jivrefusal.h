/*
 * JivRefusal: how a setter that does not take a value tells whoever wrote it.
 *
 * Concept: a property's setter has no result that the writer sees (Qt's meta-object write
 * reports only whether the value converted), yet every writer needs to know whether its
 * value was taken and why not: a remote peer gets an Error reply, an engine file or a
 * host's command line a false result, a page a log line. A setter that refuses a value
 * (or cannot do what it asks) calls JivRefusal::refuse(module, reason) and leaves its
 * setting as it was; the reason is logged once at warning level under module and
 * recorded in every scope open in the calling thread. A writer that wants to know opens a
 * scope around its write and asks it afterwards:
 *
 *     JivRefusal refusal;
 *     property.write(object, value);
 *     if (refusal.refused())
 *         throw JivException(refusal.reason());
 *
 * A writer that keeps the record itself opens its scope as WriterRecords: while such a
 * scope is open, refuse() logs nothing and leaves the line to that writer (the remote
 * server, whose clients may write refused values in a loop, logs them through its log
 * throttle).
 *
 * Life cycle: a scope lives on the stack of one thread around one write. Scopes nest (a
 * compound's setter that writes a child opens its own around the child's write), and a
 * refusal reaches all that are open, so the outermost writer hears the innermost reason;
 * each scope keeps the first reason it hears.
 *
 * Threads: scopes are per thread. A setter that hands its work to another thread tells
 * the writer nothing this way.
 */
#ifndef JIVREFUSAL_H
#define JIVREFUSAL_H

#include "platform/core/jivcoreglobal.h"

#include <QString>

class JIVCORE_EXPORT JivRefusal
{
public:
    enum Record { Logged, WriterRecords };

    explicit JivRefusal(Record record = Logged);
    ~JivRefusal();
    JivRefusal(const JivRefusal&) = delete;
    JivRefusal& operator=(const JivRefusal&) = delete;

    bool refused() const { return !_reason.isNull(); }
    // The first reason heard in this scope; a null string when nothing was refused.
    QString reason() const { return _reason; }

    static void refuse(const char* module, const QString& reason);

private:
    JivRefusal* _outer;
    Record _record;
    QString _reason;
};

#endif // JIVREFUSAL_H
