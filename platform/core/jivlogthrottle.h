/*
 * JivLogThrottle: at most one log line per interval for a message that can repeat at the
 * rate of the data or of a peer (a refusal per image, per connection attempt, per request).
 *
 * Each occurrence calls take(), which answers how many occurrences the line to be written
 * now stands for: 1 for the first, more when occurrences were held back since the last
 * line; 0 when the interval since the last line has not passed yet and this one is held
 * back too. take(n) counts n occurrences at once, for a line that itself stands for
 * several (a connection's last word on the writes it held back). When the work ends,
 * takeHeld() answers what is still held back (0: nothing to say), so that the last line
 * states it. note() is the common way a line says how many it stands for.
 *
 * Shared: a message that many owners repeat (every connection of a server, every thread
 * that decodes a peer's values) would multiply with their number if each owner throttled
 * it on its own. JivLogThrottle::Shared holds one throttle per message, by key, for all of
 * them. The key is the message as written before its arguments are filled in, so that a
 * peer varying the arguments makes no new message. A server keeps one for the lines about
 * its clients; code that has no owner to keep one (the value codec, the id counter) uses
 * the process's (Shared::process()), which lives as long as the process.
 *
 * Clock: the layer clock (Jiv::monotonicMilliseconds), so tests that install a test
 * clock decide when the interval has passed. A reading earlier than the last line (a
 * clock installed since) makes a line due: two clocks' readings mean nothing to each other.
 *
 * Thread safety: a JivLogThrottle none, its owner serialises the calls (under a lock of
 * its own); a Shared is locked and may be used from any thread.
 */
#ifndef JIVLOGTHROTTLE_H
#define JIVLOGTHROTTLE_H

#include "platform/core/jivcoreglobal.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <mutex>

class JIVCORE_EXPORT JivLogThrottle
{
public:
    static constexpr int defaultIntervalMilliseconds = 10000;

    explicit JivLogThrottle(int intervalMilliseconds = defaultIntervalMilliseconds);

    int intervalMilliseconds() const { return _interval; }

    // Counts occurrences: the occurrences the line written now stands for, or 0 when
    // no line is due.
    qint64 take(qint64 occurrences = 1);
    // The occurrences held back since the last line; counted as told from then on.
    qint64 takeHeld();

    // " (N times since the last such line)" for a line that stands for N > 1, else empty.
    static QString note(qint64 occurrences);

    class JIVCORE_EXPORT Shared
    {
    public:
        explicit Shared(int intervalMilliseconds = defaultIntervalMilliseconds);
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;

        // take() of the message's throttle.
        qint64 take(const QByteArray& key, qint64 occurrences = 1);
        // takeHeld() of the message's throttle.
        qint64 takeHeld(const QByteArray& key);

        // The throttles of the process, for messages of code that has no owner to keep them.
        static Shared& process();

    private:
        const int _interval;
        std::mutex _mutex;
        QHash<QByteArray, JivLogThrottle> _throttles;   // under _mutex
    };

private:
    int _interval;
    qint64 _lastLine = -1;
    qint64 _held = 0;
};

#endif // JIVLOGTHROTTLE_H
