/*
 * JivRemoteSendQueue: the bounded queue of frames waiting for one client's socket.
 *
 * Producers (the server's I/O thread with replies, processing threads with signals) push
 * frames; the I/O thread takes them as fast as the socket drains. The queue holds at most
 * maxBytes: a droppable frame (a defect image) that does not fit is dropped; any other
 * frame first makes room by dropping queued droppable frames, oldest first, and when that
 * is not enough the queue overflows, for good: its connection is closed, because that
 * client reads too slowly to follow, and nobody else waits for it.
 *
 * push() never blocks beyond the queue's own short lock, so an engine thread emitting a
 * signal is never held up by a client. It tells the producer when to wake the consumer:
 * once per batch, not once per frame.
 *
 * Thread safety: every member is thread-safe. A producer in another thread pushes a frame
 * nobody else holds (moved in): the I/O thread hands it to its socket, which shares it
 * inside Qt, where the thread sanitizer cannot see the count; a reference kept by the
 * producer would be released later, unordered with the socket's last read of it.
 */
#ifndef JIVREMOTESENDQUEUE_H
#define JIVREMOTESENDQUEUE_H

#include "platform/remote/jivremoteglobal.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <deque>
#include <mutex>

class JIVREMOTE_EXPORT JivRemoteSendQueue
{
public:
    enum Result { Queued, Dropped, Overflowed };
    struct PushResult
    {
        Result result = Queued;
        bool wake = false;   // the consumer must be told (it had nothing to do)
    };

    explicit JivRemoteSendQueue(qint64 maxBytes);

    PushResult push(QByteArray frame, bool droppable);
    // Frames in order, as many as fit budget bytes (at least one when any is queued); the
    // next push wakes the consumer again once the queue is found empty here.
    QList<QByteArray> take(qint64 budget);

    bool overflowed() const;
    qint64 queuedBytes() const;
    qint64 droppedFrames() const;

private:
    struct Entry
    {
        QByteArray frame;
        bool droppable = false;
    };

    const qint64 _maxBytes;
    mutable std::mutex _mutex;
    std::deque<Entry> _entries;
    qint64 _bytes = 0;
    qint64 _dropped = 0;
    bool _overflowed = false;
    bool _wakePending = false;
};

#endif // JIVREMOTESENDQUEUE_H
