/*
 * TarnDatabaseBacklog: the database writer's work that is not stored yet, in order, in a
 * bounded amount of memory.
 *
 * Concept: the writer's processing side appends work and never waits; the writer's
 * database thread takes the oldest work, sends it, and gives back what the server did
 * not take (an outage), so that it goes first when the server is back. Past the limit
 * (bytes of statement text and values) the oldest work is dropped and counted: a dropped
 * product start takes its product's other work with it (its rows would belong to no
 * product); a dropped product close leaves its row incomplete. Both count as a lost
 * product, a dropped defect batch as lost defects.
 *
 * Draining: append() answers true when no drain runs, and the caller then starts one;
 * take() with nothing left ends the drain. So exactly one drain runs while work waits.
 *
 * Progress: every statement the server answers and every piece of work dealt with
 * counts (progressCounter() is given to the session), so that a wait for the backlog to
 * empty can last as long as the database takes work, and end soon after it stops.
 *
 * Life cycle: abort() ends pauses and waits at once (the writer is going, or gives up);
 * dropAll() then counts what is left as lost, and resume() lets work be sent again once
 * the drain has ended.
 *
 * Thread safety: every member may be called from any thread.
 */
#ifndef TARNDATABASEBACKLOG_H
#define TARNDATABASEBACKLOG_H

#include "base/database/tarndatabasework.h"

#include <QList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

class TarnDatabaseBacklog
{
public:
    static constexpr qint64 defaultLimit = 64 * 1024 * 1024;

    qint64 limit() const { return _limit.load(); }
    void setLimit(qint64 bytes) { _limit.store(bytes); }

    // Appends work, dropping the oldest past the limit; true when the caller must start
    // a drain.
    bool append(TarnDatabaseWork work);
    // The oldest work, at most maxCount pieces and up to the first product start (whose
    // outcome decides what follows); empty when nothing waits, which ends the drain.
    QList<TarnDatabaseWork> take(int maxCount);
    // Work taken but not stored goes back to the front; the limit then applies again.
    void giveBack(QList<TarnDatabaseWork> work);
    // The work taken has been dealt with.
    void finished();
    // The product's start failed: its queued work goes, counted lost.
    void dropProduct(const QByteArray& key);
    void countLost(qint64 defects, qint64 products);
    // Drops everything queued, counted lost.
    void dropAll();

    qint64 lostDefects() const { return _lostDefects.load(); }
    qint64 lostProducts() const { return _lostProducts.load(); }
    qint64 pendingBytes() const;
    int pendingCount() const;

    // Waits until nothing is queued or being sent; false when msecs passed first.
    bool waitUntilEmpty(int msecs);
    // The same, but the wait ends only after idleMsecs in which nothing progressed.
    bool waitWhileProgressing(int idleMsecs);
    std::atomic<qint64>* progressCounter() { return &_progress; }
    // Sleeps msecs unless aborted.
    void pause(int msecs);
    void abort();
    // Undoes abort(); call it when no drain runs. True when the caller must start a
    // drain (work came meanwhile).
    bool resume();
    const std::atomic<bool>* abortFlag() const { return &_aborted; }

private:
    void trimLocked();
    void dropFrontLocked();
    void dropKeyLocked(const QByteArray& key);

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<TarnDatabaseWork> _work;
    qint64 _bytes = 0;
    bool _draining = false;
    bool _sending = false;
    std::atomic<qint64> _limit{defaultLimit};
    std::atomic<qint64> _lostDefects{0};
    std::atomic<qint64> _lostProducts{0};
    std::atomic<bool> _aborted{false};
    std::atomic<qint64> _progress{0};
};

#endif // TARNDATABASEBACKLOG_H
